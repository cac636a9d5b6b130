// The StatusNotifierItem and its menu on a private bus, read and called as a tray host does.
#include "gui/sni_item.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>

#include "gui_wait.h"
#include "private_bus.h"
#include "support/gui/gui_app.h"

namespace {

// A tray's watcher: it records every item that registers.
class WatcherOnTheBus : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")

 public:
  // Holds service names in the order their registrations arrived. A repeat registration adds
  // another entry, so tests count by size.
  QStringList registered;

 public slots:
  // Exported as a bus method by startWatcher() through ExportAllSlots, so this slot's name must be
  // the watcher method an item calls.
  void RegisterStatusNotifierItem(const QString& service) { registered << service; }
};

// Holds what the item's callbacks reached: activations counted, context-menu positions in order,
// and the labels of the menu entries run, in order.
struct Host {
  int activated = 0;
  std::vector<QPoint> menus;
  QStringList run;
};

class SniItemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ensureGuiApp();
    // Skips rather than fails when no private bus comes up, for example when dbus-daemon is not
    // installed.
    if (const std::optional<std::string> failed = bus.start()) GTEST_SKIP() << *failed;
    tray = bus.connect(QStringLiteral("tray"));
  }
  void TearDown() override {
    // The item is destroyed before the connection it was built on is closed. Both named
    // connections are then closed, so the next test's connections under the same names are made
    // afresh to its own bus rather than reusing these.
    item.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("item"));
    QDBusConnection::disconnectFromBus(QStringLiteral("tray"));
  }

  SniItem& makeItem() {
    // Only activation and the context menu are recorded. Any other call the item gets reaches no
    // field of host.
    SniItem::Actions actions{[this] { ++host.activated; }, [this](QPoint at) { host.menus.push_back(at); }};
    // Replaces any earlier item. Each menu entry records its own label when run, so host.run shows
    // which entries ran and in what order.
    item = std::make_unique<SniItem>(
        bus.connect(QStringLiteral("item")), std::move(actions),
        std::vector<DBusMenuEntry>{{QStringLiteral("Open"), [this] { host.run << QStringLiteral("Open"); }},
                                   {QStringLiteral("Quit"), [this] { host.run << QStringLiteral("Quit"); }}});
    EXPECT_EQ(item->failure(), std::nullopt);
    return *item;
  }

  void startWatcher() {
    // The watcher object is exported before the well-known name is owned, so it is already in
    // place at /StatusNotifierWatcher when the name appears.
    ASSERT_TRUE(tray.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(tray.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));
  }

  // A call from the tray, answered while this thread's event loop runs the item.
  QDBusMessage ask(const QString& path, const QString& interface, const QString& method, const QVariantList& arguments) {
    // Addressed to the item's own service name, so the bus routes the call to the item's
    // connection.
    QDBusMessage call = QDBusMessage::createMethodCall(item->serviceName(), path, interface, method);
    call.setArguments(arguments);
    // Asynchronous, because the item answers on this same thread: waiting on the pending call
    // while the event loop runs lets the item's handler run and reply.
    QDBusPendingCall pending = tray.asyncCall(call);
    EXPECT_TRUE(waitUntil([&] { return pending.isFinished(); }));
    return pending.reply();
  }

  QVariant property(const QString& name) {
    // Uses the standard Properties.Get on the item's interface. The single reply argument wraps
    // the value in a variant, which is unwrapped below. An error reply fails the expectation and
    // yields an empty QVariant.
    const QDBusMessage reply = ask(QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("Get"), {QStringLiteral("org.kde.StatusNotifierItem"), name});
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    return reply.arguments().value(0).value<QDBusVariant>().variant();
  }

  template <typename T>
  T read(const QVariant& value) {
    T result;
    // Structured properties arrive still marshalled as a QDBusArgument and are read out through
    // the streaming operator declared for T, so T must be default-constructible.
    value.value<QDBusArgument>() >> result;
    return result;
  }

  QDBusMessage askMenu(const QString& method, const QVariantList& arguments) {
    // The menu's object path is read from the item's Menu property on each call rather than
    // assumed.
    const QString path = property(QStringLiteral("Menu")).value<QDBusObjectPath>().path();
    return ask(path, QStringLiteral("com.canonical.dbusmenu"), method, arguments);
  }

  PrivateBus bus;
  // An empty name only makes a placeholder that is not connected; SetUp assigns the real tray
  // connection.
  QDBusConnection tray{QString()};
  WatcherOnTheBus watcher;
  Host host;
  std::unique_ptr<SniItem> item;
};

// Trays read the description as markup: a size under a megabyte ("<1 MB") would otherwise empty
// the whole tooltip, and a reason holding "&" or "<b>" would be taken for markup.
TEST_F(SniItemTest, TheToolTipGivesTheTitleAndTheTextApartWithTheTextEscaped) {
  SniItem& made = makeItem();
  // Even before any setToolTip, the title is the program's name.
  EXPECT_EQ(read<SniToolTip>(property(QStringLiteral("ToolTip"))).title, QStringLiteral("tavlin"));
  made.setToolTip(QStringLiteral("tavlin  \u00b7  1 leftover process"),
                  QStringLiteral("from 1 closed session  \u00b7  <1 MB & <b>more</b>"));
  const SniToolTip tip = read<SniToolTip>(property(QStringLiteral("ToolTip")));
  EXPECT_EQ(tip.title, QStringLiteral("tavlin  \u00b7  1 leftover process"));
  // Each &, < and > in the text is escaped to an entity, while the title keeps its characters as
  // given.
  EXPECT_EQ(tip.description, QStringLiteral("from 1 closed session  \u00b7  &lt;1 MB &amp; &lt;b&gt;more&lt;/b&gt;"));
  EXPECT_EQ(tip.iconName, QString());
  EXPECT_TRUE(tip.pixmaps.isEmpty());
  const std::vector<std::pair<const char*, QVariant>> plain{
      {"Category", QStringLiteral("ApplicationStatus")}, {"Id", QStringLiteral("tavlin")},
      {"Title", QStringLiteral("tavlin")},               {"Status", QStringLiteral("Active")},
      {"IconName", QString()},                          {"WindowId", 0},
      {"ItemIsMenu", false}};
  // Compared one property at a time, so a failure names the property that differs.
  for (const auto& [name, value] : plain) EXPECT_EQ(property(QLatin1String(name)), value) << name;
  EXPECT_TRUE(made.serviceName().startsWith(QStringLiteral("org.kde.StatusNotifierItem-")));
}

// The tray draws what it reads, as ARGB with the most significant byte first.
TEST_F(SniItemTest, ThePicturesGoInNetworkByteOrder) {
  QImage image(2, 1, QImage::Format_ARGB32);
  // qRgba puts alpha in the top byte of the pixel's 32-bit value. The wire form must start with
  // that byte whatever the machine's byte order.
  image.setPixel(0, 0, qRgba(0x11, 0x22, 0x33, 0x44));
  image.setPixel(1, 0, qRgba(0xaa, 0xbb, 0xcc, 0xff));
  makeItem().setIcon({QString(), QString(), {sniPixmap(image)}});
  const SniPixmaps pixmaps = read<SniPixmaps>(property(QStringLiteral("IconPixmap")));
  ASSERT_EQ(pixmaps.size(), 1);
  EXPECT_EQ(pixmaps[0].width, 2);
  EXPECT_EQ(pixmaps[0].height, 1);
  // Two pixels of four bytes each, alpha first: 44 11 22 33, then ff aa bb cc.
  EXPECT_EQ(pixmaps[0].argb, QByteArray::fromHex("44112233ffaabbcc"));
}

// A tray re-reads what a signal announces: one that changed nothing makes it work for nothing.
TEST_F(SniItemTest, TheToolTipAndTheIconAreAnnouncedOnlyWhenTheyChange) {
  SniItem& made = makeItem();
  int toolTips = 0, icons = 0;
  QObject::connect(&made, &SniItem::NewToolTip, [&toolTips] { ++toolTips; });
  QObject::connect(&made, &SniItem::NewIcon, [&icons] { ++icons; });
  const SniPixmaps one{SniPixmap{1, 1, QByteArray(4, '\x7f')}};
  // Same size as one, different bytes, so only the pixel data tells the two apart.
  const SniPixmaps other{SniPixmap{1, 1, QByteArray(4, '\x10')}};
  for (const QString& text : {QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("b")})
    made.setToolTip(QStringLiteral("tavlin"), text);
  made.setToolTip(QStringLiteral("tavlin 2"), QStringLiteral("b"));
  for (const SniPixmaps& pixmaps : {one, one, other, other}) made.setIcon({QString(), QString(), pixmaps});
  // Tooltip: "a" is new, the second "a" changes nothing, "b" is new and the new title is new, so
  // three. Icon: one, then other, each set twice, so two.
  EXPECT_EQ(toolTips, 3);
  EXPECT_EQ(icons, 2);
}

// waybar reads the theme folder again only when told it changed: a new name comes with the folder,
// announced before the icon, and pictures under the same name need no such word.
TEST_F(SniItemTest, ANewNameInTheThemeIsAnnouncedWithItsFolderFirst) {
  SniItem& made = makeItem();
  QStringList heard;
  QObject::connect(&made, &SniItem::NewIconThemePath, [&heard](const QString& path) { heard << path; });
  QObject::connect(&made, &SniItem::NewIcon, [&heard] { heard << QStringLiteral("icon"); });
  const SniPixmaps pixmaps{SniPixmap{1, 1, QByteArray(4, '\x7f')}};
  // New path and name: the folder is announced, then the icon.
  made.setIcon({QStringLiteral("/run/user/1/theme"), QStringLiteral("tavlin-a"), pixmaps});
  EXPECT_EQ(property(QStringLiteral("IconThemePath")), QStringLiteral("/run/user/1/theme"));
  EXPECT_EQ(property(QStringLiteral("IconName")), QStringLiteral("tavlin-a"));
  EXPECT_EQ(read<SniPixmaps>(property(QStringLiteral("IconPixmap"))), pixmaps);
  // Same folder, new name: the folder is announced again, then the icon.
  made.setIcon({QStringLiteral("/run/user/1/theme"), QStringLiteral("tavlin-b"), pixmaps});
  // Same name with the pictures cleared: only the icon is announced.
  made.setIcon({QStringLiteral("/run/user/1/theme"), QStringLiteral("tavlin-b"), {}});
  // Without a theme of its own, only the pictures go.
  made.setIcon({QString(), QString(), pixmaps});
  // Traced: path, icon, path, icon, icon (cleared pictures), icon (no theme).
  EXPECT_EQ(heard, (QStringList{QStringLiteral("/run/user/1/theme"), QStringLiteral("icon"),
                                QStringLiteral("/run/user/1/theme"), QStringLiteral("icon"), QStringLiteral("icon"),
                                QStringLiteral("icon")}));
}

TEST_F(SniItemTest, ItRegistersWithTheWatcherAndAgainWhenTheWatcherComesBack) {
  startWatcher();
  SniItem& made = makeItem();
  EXPECT_TRUE(waitUntil([&] { return watcher.registered.size() == 1; }));
  EXPECT_EQ(watcher.registered.value(0), made.serviceName());
  // The panel restarts: its watcher goes and a new one comes.
  ASSERT_TRUE(tray.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher")));
  ASSERT_TRUE(tray.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));
  EXPECT_TRUE(waitUntil([&] { return watcher.registered.size() == 2; }));
  EXPECT_EQ(watcher.registered.value(1), made.serviceName());
}

// Its name and objects leave the bus with it, so a new item of the same process can take them.
TEST_F(SniItemTest, AnItemThatGoesLeavesTheBus) {
  const QString name = makeItem().serviceName();
  item.reset();
  EXPECT_FALSE(tray.interface()->isServiceRegistered(name).value());
  // The second item gets the same name, which it could not own while the first still held it.
  EXPECT_EQ(makeItem().serviceName(), name);
}

TEST_F(SniItemTest, AClickAndTheContextMenuReachTheProgram) {
  makeItem();
  const QString interface = QStringLiteral("org.kde.StatusNotifierItem");
  const QString path = QStringLiteral("/StatusNotifierItem");
  ask(path, interface, QStringLiteral("Activate"), {10, 20});
  ask(path, interface, QStringLiteral("SecondaryActivate"), {10, 20});
  ask(path, interface, QStringLiteral("Scroll"), {120, QStringLiteral("vertical")});
  ask(path, interface, QStringLiteral("ContextMenu"), {30, 40});
  // Only Activate counts as activated: SecondaryActivate and Scroll reach neither callback, and
  // ContextMenu passes its position through unchanged.
  EXPECT_EQ(host.activated, 1);
  EXPECT_EQ(host.menus, std::vector<QPoint>{QPoint(30, 40)});
}

TEST_F(SniItemTest, TheMenuGivesItsEntriesAndRunsTheOneClicked) {
  makeItem();
  // Parent 0 is the root, depth -1 asks for every level and an empty list asks for every property.
  // The layout is the reply's second argument, after the revision.
  const QDBusMessage layout = askMenu(QStringLiteral("GetLayout"), {0, -1, QStringList()});
  ASSERT_EQ(layout.type(), QDBusMessage::ReplyMessage) << layout.errorMessage().toStdString();
  const DBusMenuLayout menu = read<DBusMenuLayout>(layout.arguments().value(1));
  ASSERT_EQ(menu.children.size(), 2);
  std::map<QString, int> ids;
  // Ids are looked up by label, so nothing depends on how the item numbers its entries.
  for (const DBusMenuLayout& entry : menu.children) ids[entry.properties.value(QStringLiteral("label")).toString()] = entry.id;
  ASSERT_EQ(ids.size(), 2u);

  // Hovering runs nothing; a click runs its entry once the answer is sent; a wrong entry is an error.
  const QDBusVariant none(QVariant(0));
  // Event arguments are the entry id, the event name, a variant of data and a timestamp.
  askMenu(QStringLiteral("Event"), {ids[QStringLiteral("Open")], QStringLiteral("hovered"), QVariant::fromValue(none), 0u});
  askMenu(QStringLiteral("Event"), {ids[QStringLiteral("Quit")], QStringLiteral("clicked"), QVariant::fromValue(none), 0u});
  const QDBusMessage wrong =
      askMenu(QStringLiteral("Event"), {99, QStringLiteral("clicked"), QVariant::fromValue(none), 0u});
  EXPECT_EQ(wrong.type(), QDBusMessage::ErrorMessage);
  EXPECT_TRUE(waitUntil([&] { return !host.run.isEmpty(); }));
  // Only Quit ran: the hover and the unknown id 99 ran nothing.
  EXPECT_EQ(host.run, QStringList{QStringLiteral("Quit")});

  // Several at once: the entry that does not exist comes back.
  const DBusMenuEvents events{{ids[QStringLiteral("Open")], QStringLiteral("clicked"), none, 0}, {99, QStringLiteral("clicked"), none, 0}};
  // EventGroup takes all events as one array argument. The reply lists the ids it could not find,
  // here 99, while the Open click still runs.
  const QDBusMessage group = askMenu(QStringLiteral("EventGroup"), {QVariant::fromValue(events)});
  ASSERT_EQ(group.type(), QDBusMessage::ReplyMessage) << group.errorMessage().toStdString();
  EXPECT_EQ(qdbus_cast<QList<int>>(group.arguments().value(0)), QList<int>{99});
  EXPECT_TRUE(waitUntil([&] { return host.run.size() == 2; }));
  EXPECT_EQ(host.run.value(1), QStringLiteral("Open"));

  // Asks for one property of one entry. The value comes back wrapped in a variant.
  const QDBusMessage label = askMenu(QStringLiteral("GetProperty"), {ids[QStringLiteral("Open")], QStringLiteral("label")});
  EXPECT_EQ(label.arguments().value(0).value<QDBusVariant>().variant(), QStringLiteral("Open"));
  const QDBusMessage version = ask(property(QStringLiteral("Menu")).value<QDBusObjectPath>().path(),
                                   QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                   {QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("Version")});
  // Version comes from the Properties interface on the menu's own path, as an unsigned 3.
  EXPECT_EQ(version.arguments().value(0).value<QDBusVariant>().variant(), QVariant(3u));
}

}  // namespace

#include "sni_item_test.moc"
