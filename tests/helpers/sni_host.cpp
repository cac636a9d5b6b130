// A desktop panel's tray as StatusNotifierItem hosts are (waybar, plasmashell): it owns the
// watcher's name on the session bus, says a host is registered, and for each item that registers
// appends its bus name and its tooltip's title and description to the file named by its argument.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QFile>
#include <QStringList>

namespace {

constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";

// The tooltip's two texts from its (icon name, icon pixmaps, title, description) structure.
QStringList titleAndDescription(const QDBusArgument& argument) {
  QString iconName, title, description;
  argument.beginStructure();
  argument >> iconName;
  argument.beginArray();
  while (!argument.atEnd()) {
    int width = 0, height = 0;
    QByteArray pixels;
    argument.beginStructure();
    argument >> width >> height >> pixels;
    argument.endStructure();
  }
  argument.endArray();
  argument >> title >> description;
  argument.endStructure();
  return {title, description};
}

class Watcher : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
  Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
  Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
  Q_PROPERTY(int ProtocolVersion READ protocolVersion)

 public:
  explicit Watcher(QString record) : m_record(std::move(record)) {}
  bool hostRegistered() const { return true; }
  QStringList items() const { return m_items; }
  int protocolVersion() const { return 0; }

 public slots:
  void RegisterStatusNotifierItem(const QString& serviceOrPath, const QDBusMessage& message) {
    // Qt's items give their own bus name; others give a path on the caller's connection.
    const bool isPath = serviceOrPath.startsWith(QLatin1Char('/'));
    const QString service = isPath ? message.service() : serviceOrPath;
    const QString path = isPath ? serviceOrPath : QStringLiteral("/StatusNotifierItem");
    m_items << service + path;
    emit StatusNotifierItemRegistered(service + path);
    QDBusMessage get = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << QString::fromLatin1(kItemInterface) << QStringLiteral("ToolTip");
    auto* call = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(get), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this, call, service] {
      call->deleteLater();
      const QDBusPendingReply<QDBusVariant> reply = *call;
      QStringList texts{QString(), QString()};
      if (!reply.isError()) texts = titleAndDescription(reply.value().variant().value<QDBusArgument>());
      write(QStringLiteral("item ") + service + QStringLiteral("\ntitle ") + texts[0] +
            QStringLiteral("\ndescription ") + texts[1] + QStringLiteral("\nend\n"));
    });
  }
  void RegisterStatusNotifierHost(const QString&) {}

 signals:
  void StatusNotifierItemRegistered(const QString& item);
  void StatusNotifierHostRegistered();

 private:
  void write(const QString& text) {
    QFile file(m_record);
    if (file.open(QIODevice::Append)) file.write(text.toUtf8());
  }

  QString m_record;
  QStringList m_items;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (argc != 2) return 2;
  Watcher watcher{QString::fromLocal8Bit(argv[1])};
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
                          QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties |
                              QDBusConnection::ExportAllSignals) ||
      !bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")))
    return 1;
  return application.exec();
}

#include "sni_host.moc"
