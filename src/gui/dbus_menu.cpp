/*
 * Answers com.canonical.dbusmenu calls for a flat menu, where id 0 is the root and ids 1 to n
 * index m_entries shifted by one. Every public slot checks known() before properties() or handle()
 * index the vector. layout() builds the root with one childless child per entry, and properties()
 * trims each map to the names asked for. A click is queued to the event loop rather than run
 * inside the call, so the reply goes out first.
 */
#include "gui/dbus_menu.h"

#include <QTimer>

namespace {

// Returned by every GetLayout call, whatever its arguments.
constexpr uint kRevision = 1;

// Keeps only the named keys that exist, so a name absent from all is dropped without error. An
// empty list means no filter: {"label"} on an entry yields just its label, {} yields all three.
QVariantMap only(const QVariantMap& all, const QStringList& names) {
  if (names.isEmpty()) return all;
  QVariantMap chosen;
  for (const QString& name : names)
    if (all.contains(name)) chosen.insert(name, all.value(name));
  return chosen;
}

}  // namespace

DBusMenu::DBusMenu(std::vector<DBusMenuEntry> entries, QObject* parent)
    : QObject(parent), m_entries(std::move(entries)) {
  registerSniTypes();
}

QVariantMap DBusMenu::properties(int id, const QStringList& names) const {
  // The root has no label; its one property marks it as having a submenu.
  if (id == 0) return only({{QStringLiteral("children-display"), QStringLiteral("submenu")}}, names);
  // Callers check known() first, so id is 1 to size here; id 1 reads m_entries[0].
  return only({{QStringLiteral("label"), m_entries[static_cast<size_t>(id - 1)].label},
               {QStringLiteral("enabled"), true},
               {QStringLiteral("visible"), true}},
              names);
}

DBusMenuLayout DBusMenu::layout(int parentId, const QStringList& propertyNames) const {
  // Children only under the root: asking for an entry's layout gives that entry alone.
  DBusMenuLayout layout{parentId, properties(parentId, propertyNames), {}};
  if (parentId == 0)
    for (int id = 1; static_cast<size_t>(id) <= m_entries.size(); ++id)
      layout.children.append(DBusMenuLayout{id, properties(id, propertyNames), {}});
  return layout;
}

// One level below the menu: any depth gives all of it.
uint DBusMenu::GetLayout(int parentId, int, const QStringList& propertyNames, DBusMenuLayout& layout) {
  // An unknown parentId gets a default-constructed layout rather than an error reply.
  layout = known(parentId) ? this->layout(parentId, propertyNames) : DBusMenuLayout{};
  return kRevision;
}

DBusMenuItems DBusMenu::GetGroupProperties(const QList<int>& ids, const QStringList& propertyNames) {
  DBusMenuItems items;
  for (int id : ids)
    if (known(id)) items.append(DBusMenuItem{id, properties(id, propertyNames)});
  return items;
}

QDBusVariant DBusMenu::GetProperty(int id, const QString& name) {
  // properties(id, {}) gives every property; an unknown id leaves the map empty, so the lookup
  // below fails for it as well.
  const QVariantMap all = known(id) ? properties(id, {}) : QVariantMap{};
  // Only a D-Bus caller gets the error reply; a direct C++ call just gets an empty variant.
  if (!all.contains(name) && calledFromDBus()) sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("no such entry or property"));
  return QDBusVariant(all.value(name));
}

void DBusMenu::Event(int id, const QString& eventId, const QDBusVariant&, uint) {
  // Any event on a known id counts as handled, not only clicked; only unknown ids raise
  // InvalidArgs.
  if (!handle(id, eventId) && calledFromDBus()) sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("no such entry"));
}

QList<int> DBusMenu::EventGroup(const DBusMenuEvents& events) {
  QList<int> idErrors;
  for (const DBusMenuEvent& event : events)
    if (!handle(event.id, event.eventId)) idErrors.append(event.id);
  return idErrors;
}

bool DBusMenu::handle(int id, const QString& eventId) {
  if (!known(id)) return false;
  // After the answer is on its way: an entry may end the program.
  if (id > 0 && eventId == QLatin1String("clicked"))
    QTimer::singleShot(0, this, [this, id] { m_entries[static_cast<size_t>(id - 1)].run(); });
  // The root, and any event other than clicked, are accepted without doing anything.
  return true;
}

bool DBusMenu::AboutToShow(int) {
  // Nothing in the menu changes, so no update is ever needed before showing it.
  return false;
}

void DBusMenu::AboutToShowGroup(const QList<int>& ids, QList<int>&, QList<int>& idErrors) {
  // updatesNeeded is left untouched.
  for (int id : ids)
    if (!known(id)) idErrors.append(id);
}
