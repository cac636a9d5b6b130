/*
 * Turns store and updater notices into one queued changed signal per burst, marked animated if any
 * gathered store notice was.
 */
#include "bridge/store_bridge.h"

#include "app/store.h"
#include "app/updater.h"

StoreBridge::StoreBridge(Store& store, Updater& updater, QObject* parent)
    : QObject(parent), m_store(store), m_updater(updater) {
  m_storeToken = m_store.observe([this] { noticed(m_store.listAnimated()); });
  m_updaterToken = m_updater.observe([this] { noticed(false); });
}

StoreBridge::~StoreBridge() {
  m_store.unobserve(m_storeToken);
  m_updater.unobserve(m_updaterToken);
}

void StoreBridge::noticed(bool animated) {
  m_animated = m_animated || animated;
  if (m_pending) return;
  m_pending = true;
  QMetaObject::invokeMethod(this, &StoreBridge::flush, Qt::QueuedConnection);
}

void StoreBridge::flush() {
  const bool animated = m_animated;
  // Cleared before the emit, so a notice raised during changed queues another flush.
  m_pending = false;
  m_animated = false;
  emit changed(animated);
}
