/*
 * Runs the store's timed work on the event loop. repeat makes a QTimer owned by m_timers and
 * returns a cancel that stops it and deletes it later. at waits on a boot-clock alarm descriptor
 * through a BootAlarm notifier, or on an ordinary single-shot timer when no alarm opens. Both hang
 * their objects on m_timers, so they end with it.
 */
#include "gui/qt_scheduler.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>

#include "platform/boot_alarm.h"
#include "platform/own_process.h"

namespace {

// Watches one alarm descriptor and closes it when it goes.
class BootAlarm : public QSocketNotifier {
 public:
  BootAlarm(int alarm, QObject* owner) : QSocketNotifier(alarm, QSocketNotifier::Read, owner) {}
  // Destroying the notifier, after it fired or with its owner, is what closes the alarm
  // descriptor.
  ~BootAlarm() override { platform::closeBootAlarm(static_cast<int>(socket())); }
};

TimerCancel repeatOn(QObject* owner, std::chrono::seconds period, std::function<void()> tick) {
  auto* timer = new QTimer(owner);
  timer->setInterval(std::chrono::duration_cast<std::chrono::milliseconds>(period));
  QObject::connect(timer, &QTimer::timeout, timer, std::move(tick));
  timer->start();
  // Through the QPointer, cancelling after the timer went with its owner does nothing.
  return [timer = QPointer<QTimer>(timer)] {
    if (!timer) return;
    timer->stop();
    timer->deleteLater();
  };
}

// Without a boot-clock alarm the wait falls back to the event loop's own clock, which stands
// still while the machine sleeps: the work may then come late, never early.
void fallBackAt(QObject* owner, std::chrono::nanoseconds deadline, std::function<void()> work) {
  const auto left = std::max(deadline - platform::sinceBoot(), std::chrono::nanoseconds(0));
  // Rounding up keeps it from coming early: 1.2 ms left waits 2 ms, and a past deadline waits 0.
  QTimer::singleShot(std::chrono::ceil<std::chrono::milliseconds>(left), owner, std::move(work));
}

void runAt(QObject* owner, std::chrono::nanoseconds deadline, std::function<void()> work) {
  const int alarm = platform::openBootAlarm(deadline);
  if (alarm < 0) return fallBackAt(owner, deadline, std::move(work));
  auto* notifier = new BootAlarm(alarm, owner);
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, alarm, work = std::move(work)] {
    // When takeBootAlarm reports no expiry, the notifier stays enabled for a later wake.
    if (!platform::takeBootAlarm(alarm)) return;
    notifier->setEnabled(false);
    // The notifier is disabled first so it cannot fire again; it is deleted later because this
    // runs inside its own signal.
    notifier->deleteLater();
    work();
  });
}

}  // namespace

Scheduler QtScheduler::scheduler() {
  Scheduler scheduler;
  scheduler.repeat = [owner = &m_timers](std::chrono::seconds period, std::function<void()> tick) {
    return repeatOn(owner, period, std::move(tick));
  };
  scheduler.at = [owner = &m_timers](std::chrono::nanoseconds deadline, std::function<void()> work) {
    runAt(owner, deadline, std::move(work));
  };
  return scheduler;
}
