#pragma once
// Where the store's change notices become a Qt signal: it gathers the notices of the store and the
// updater (they come before each assignment) and emits one queued `changed` after the values are
// set, so a scan that sets five members lays the panel out once. The views then read the store
// themselves.
#include <QObject>

class Store;
class Updater;

class StoreBridge : public QObject {
  Q_OBJECT

 public:
  StoreBridge(Store& store, Updater& updater, QObject* parent = nullptr);
  ~StoreBridge() override;

  Store& store() const { return m_store; }
  Updater& updater() const { return m_updater; }

 signals:
  // animated: at least one of the gathered changes was a list change the store animates.
  void changed(bool animated);

 private:
  void noticed(bool animated);
  void flush();

  Store& m_store;
  Updater& m_updater;
  int m_storeToken = 0;
  int m_updaterToken = 0;
  bool m_pending = false;
  bool m_animated = false;
};
