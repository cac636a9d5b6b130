/*
 * Marshals the StatusNotifierItem and menu structures as D-Bus structures. Each writer puts the
 * fields in their declared order, and its reader takes them back in that same order, so the two
 * halves of a pair change together. A menu layout nests its children as an array of variants, each
 * holding a layout of the same shape, so writing and reading recurse through the whole tree.
 * registerSniTypes makes every structure and list known to QtDBus with these operators. SniItem
 * calls it before exporting its objects.
 */
#include "gui/sni_types.h"

#include <QDBusMetaType>

QDBusArgument& operator<<(QDBusArgument& argument, const SniPixmap& pixmap) {
  argument.beginStructure();
  // Gives the (iiay) entry of an IconPixmap list. The bytes go out as stored, already in network
  // order.
  argument << pixmap.width << pixmap.height << pixmap.argb;
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, SniPixmap& pixmap) {
  argument.beginStructure();
  argument >> pixmap.width >> pixmap.height >> pixmap.argb;
  argument.endStructure();
  return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const SniToolTip& toolTip) {
  argument.beginStructure();
  // Gives (sa(iiay)ss). The pictures reuse the pixmap operators above for each element.
  argument << toolTip.iconName << toolTip.pixmaps << toolTip.title << toolTip.description;
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, SniToolTip& toolTip) {
  argument.beginStructure();
  argument >> toolTip.iconName >> toolTip.pixmaps >> toolTip.title >> toolTip.description;
  argument.endStructure();
  return argument;
}

// The children go as variants (av), each holding an entry of the same shape.
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuLayout& layout) {
  // Gives (ia{sv}av). A childless entry still writes an empty array, so every level has the same
  // shape.
  argument.beginStructure();
  argument << layout.id << layout.properties;
  argument.beginArray(QMetaType::fromType<QDBusVariant>());
  // Each child becomes a variant holding a DBusMenuLayout. QtDBus marshals it with this same
  // operator, one level deeper each time.
  for (const DBusMenuLayout& child : layout.children) argument << QDBusVariant(QVariant::fromValue(child));
  argument.endArray();
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuLayout& layout) {
  argument.beginStructure();
  argument >> layout.id >> layout.properties;
  // Cleared first, so reading into a used layout does not keep its old children.
  layout.children.clear();
  argument.beginArray();
  while (!argument.atEnd()) {
    QDBusVariant child;
    argument >> child;
    DBusMenuLayout entry;
    const QVariant value = child.variant();
    // A variant read off the bus holds a QDBusArgument not yet demarshalled. One built in this
    // process holds the layout itself. Both cases end in entry.
    if (value.canConvert<QDBusArgument>())
      value.value<QDBusArgument>() >> entry;
    else
      entry = value.value<DBusMenuLayout>();
    layout.children.append(entry);
  }
  argument.endArray();
  argument.endStructure();
  return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItem& item) {
  argument.beginStructure();
  argument << item.id << item.properties;
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItem& item) {
  argument.beginStructure();
  argument >> item.id >> item.properties;
  argument.endStructure();
  return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItemKeys& keys) {
  argument.beginStructure();
  argument << keys.id << keys.names;
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItemKeys& keys) {
  argument.beginStructure();
  argument >> keys.id >> keys.names;
  argument.endStructure();
  return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuEvent& event) {
  argument.beginStructure();
  // Gives (isvu). data keeps its own variant type on the wire.
  argument << event.id << event.eventId << event.data << event.timestamp;
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuEvent& event) {
  argument.beginStructure();
  argument >> event.id >> event.eventId >> event.data >> event.timestamp;
  argument.endStructure();
  return argument;
}

void registerSniTypes() {
  // Exported signatures name the lists by these names, which QtDBus looks up as written.
  qRegisterMetaType<SniPixmaps>("SniPixmaps");
  qRegisterMetaType<DBusMenuItems>("DBusMenuItems");
  qRegisterMetaType<DBusMenuItemKeysList>("DBusMenuItemKeysList");
  qRegisterMetaType<DBusMenuEvents>("DBusMenuEvents");
  // Pairs each type with its << and >> operators. The lists are registered as types of their own,
  // so properties and arguments of list type marshal too.
  qDBusRegisterMetaType<SniPixmap>();
  qDBusRegisterMetaType<SniPixmaps>();
  qDBusRegisterMetaType<SniToolTip>();
  qDBusRegisterMetaType<DBusMenuLayout>();
  qDBusRegisterMetaType<DBusMenuItem>();
  qDBusRegisterMetaType<DBusMenuItems>();
  qDBusRegisterMetaType<DBusMenuItemKeys>();
  qDBusRegisterMetaType<DBusMenuItemKeysList>();
  qDBusRegisterMetaType<DBusMenuEvent>();
  qDBusRegisterMetaType<DBusMenuEvents>();
}
