#pragma once
// A flat menu over com.canonical.dbusmenu, as StatusNotifierItem hosts read and show it: each
// entry a label and what it does when clicked. The entries never change, so the layout keeps its
// first revision and the signals that announce changes are never sent.
#include <QDBusContext>
#include <QDBusVariant>
#include <QObject>
#include <functional>
#include <vector>

#include "gui/sni_types.h"

struct DBusMenuEntry {
  QString label;
  std::function<void()> run;
};

class DBusMenu : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
  Q_PROPERTY(uint Version READ version)
  Q_PROPERTY(QString TextDirection READ textDirection)
  Q_PROPERTY(QString Status READ status)
  Q_PROPERTY(QStringList IconThemePath READ iconThemePath)

 public:
  // Entries are numbered from 1 in their order; 0 is the menu itself.
  explicit DBusMenu(std::vector<DBusMenuEntry> entries, QObject* parent = nullptr);

  uint version() const { return 3; }
  QString textDirection() const { return QStringLiteral("ltr"); }
  QString status() const { return QStringLiteral("normal"); }
  QStringList iconThemePath() const { return {}; }

  // The menu with its entries, each with the properties asked for (all when none are named).
  DBusMenuLayout layout(int parentId, const QStringList& propertyNames) const;

 public slots:
  uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames, DBusMenuLayout& layout);
  DBusMenuItems GetGroupProperties(const QList<int>& ids, const QStringList& propertyNames);
  QDBusVariant GetProperty(int id, const QString& name);
  void Event(int id, const QString& eventId, const QDBusVariant& data, uint timestamp);
  QList<int> EventGroup(const DBusMenuEvents& events);
  bool AboutToShow(int id);
  void AboutToShowGroup(const QList<int>& ids, QList<int>& updatesNeeded, QList<int>& idErrors);

 signals:
  void ItemsPropertiesUpdated(const DBusMenuItems& updatedProps, const DBusMenuItemKeysList& removedProps);
  void LayoutUpdated(uint revision, int parent);
  void ItemActivationRequested(int id, uint timestamp);

 private:
  bool known(int id) const { return id >= 0 && static_cast<size_t>(id) <= m_entries.size(); }
  QVariantMap properties(int id, const QStringList& names) const;
  // False for an id that names no entry.
  bool handle(int id, const QString& eventId);

  std::vector<DBusMenuEntry> m_entries;
};
