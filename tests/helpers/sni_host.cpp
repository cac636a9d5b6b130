// A desktop panel's tray as StatusNotifierItem hosts are (waybar, plasmashell): it owns the
// watcher's name on the session bus, says a host is registered, and for each item that registers
// appends to the file named by its argument a block with its bus name, its tooltip's title and
// description and the sizes of its pictures, then one with its menu's path and the menu's entries
// (id and label):
//   item org.kde.StatusNotifierItem-…        menu /…
//   title tavlin                              entry 1 Open
//   description …                             entry 2 Quit
//   pixmaps 16x16 22x22 …                     end
//   end
// Each time the item announces a new tooltip, the tooltip is read again and a block "tooltip",
// "title …", "description …", "end" follows. Its icon theme folder and icon name are read when it
// registers and again each time it announces a new icon: a block "icon", "theme …", "name …", "end". Blocks come in the order of the readings, so the
// last description is the latest. A line break inside a text is written as "\n".
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QFile>
#include <QStringList>
#include <QVariantMap>
#include <functional>

namespace {

constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";

QString oneLine(QString text) {
  return text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
}

// The sizes of the pictures in an a(iiay) list, in order: "16x16", "22x22".
QStringList pictureSizes(const QDBusArgument& argument) {
  QStringList sizes;
  argument.beginArray();
  while (!argument.atEnd()) {
    int width = 0, height = 0;
    QByteArray pixels;
    argument.beginStructure();
    argument >> width >> height >> pixels;
    argument.endStructure();
    sizes << QString::number(width) + QLatin1Char('x') + QString::number(height);
  }
  argument.endArray();
  return sizes;
}

// The tooltip's two texts from its (icon name, icon pixmaps, title, description) structure.
QString titleAndDescription(const QDBusArgument& argument) {
  QString iconName, title, description;
  argument.beginStructure();
  argument >> iconName;
  pictureSizes(argument);
  argument >> title >> description;
  argument.endStructure();
  return QStringLiteral("title ") + oneLine(title) + QStringLiteral("\ndescription ") + oneLine(description) +
         QStringLiteral("\n");
}

// The entries below the menu's root from GetLayout's (id, properties, children) structure.
QString entries(const QDBusArgument& argument) {
  QString lines;
  int id = 0;
  QVariantMap properties;
  argument.beginStructure();
  argument >> id >> properties;
  argument.beginArray();
  while (!argument.atEnd()) {
    QDBusVariant child;
    argument >> child;
    const QDBusArgument entry = child.variant().value<QDBusArgument>();
    int childId = 0;
    QVariantMap childProperties;
    entry.beginStructure();
    entry >> childId >> childProperties;
    entry.endStructure();
    lines += QStringLiteral("entry ") + QString::number(childId) + QLatin1Char(' ') +
             oneLine(childProperties.value(QStringLiteral("label")).toString()) + QLatin1Char('\n');
  }
  argument.endArray();
  argument.endStructure();
  return lines;
}

// The item's pictures as the host reads them: "16x16 22x22".
QString sizes(const QVariant& value) {
  if (!value.canConvert<QDBusArgument>()) return {};
  return pictureSizes(value.value<QDBusArgument>()).join(QLatin1Char(' '));
}

QDBusMessage propertyCall(const QString& service, const QString& path, const QString& name) {
  QDBusMessage get =
      QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  get << QString::fromLatin1(kItemInterface) << name;
  return get;
}

QVariant answered(const QDBusMessage& reply) {
  return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0).value<QDBusVariant>().variant()
                                                    : QVariant();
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
    m_service = isPath ? message.service() : serviceOrPath;
    m_path = isPath ? serviceOrPath : QStringLiteral("/StatusNotifierItem");
    m_items << m_service + m_path;
    emit StatusNotifierItemRegistered(m_service + m_path);
    // From any sender: Qt drops a signal of a named service whose owner it has not looked up yet.
    QDBusConnection::sessionBus().connect(QString(), m_path, QString::fromLatin1(kItemInterface),
                                          QStringLiteral("NewToolTip"), this, SLOT(toolTipChanged()));
    QDBusConnection::sessionBus().connect(QString(), m_path, QString::fromLatin1(kItemInterface),
                                          QStringLiteral("NewIcon"), this, SLOT(iconChanged()));
    iconChanged();
    // This item's, though another may register before the answers come.
    const QString service = m_service, itemPath = m_path;
    ask(propertyCall(service, itemPath, QStringLiteral("ToolTip")), [this, service, itemPath](const QDBusMessage& toolTip) {
      const QString block = QStringLiteral("item ") + service + QLatin1Char('\n') + texts(toolTip);
      ask(propertyCall(service, itemPath, QStringLiteral("IconPixmap")), [this, block](const QDBusMessage& icon) {
        write(block + QStringLiteral("pixmaps ") + sizes(answered(icon)) + QStringLiteral("\nend\n"));
      });
    });
    ask(propertyCall(service, itemPath, QStringLiteral("Menu")), [this, service](const QDBusMessage& menu) {
      const QString path = answered(menu).value<QDBusObjectPath>().path();
      if (path.isEmpty()) return;
      QDBusMessage layout = QDBusMessage::createMethodCall(service, path, QStringLiteral("com.canonical.dbusmenu"),
                                                           QStringLiteral("GetLayout"));
      layout << 0 << -1 << QStringList();
      ask(layout, [this, path](const QDBusMessage& reply) {
        const QString listed = reply.type() == QDBusMessage::ReplyMessage
                                   ? entries(reply.arguments().value(1).value<QDBusArgument>())
                                   : QString();
        write(QStringLiteral("menu ") + path + QLatin1Char('\n') + listed + QStringLiteral("end\n"));
      });
    });
  }
  void RegisterStatusNotifierHost(const QString&) {}

 signals:
  void StatusNotifierItemRegistered(const QString& item);
  void StatusNotifierHostRegistered();

 private slots:
  void iconChanged() {
    const QString service = m_service, itemPath = m_path;
    ask(propertyCall(service, itemPath, QStringLiteral("IconThemePath")), [this, service, itemPath](const QDBusMessage& theme) {
      ask(propertyCall(service, itemPath, QStringLiteral("IconName")), [this, theme](const QDBusMessage& name) {
        write(QStringLiteral("icon\ntheme ") + answered(theme).toString() + QStringLiteral("\nname ") +
              answered(name).toString() + QStringLiteral("\nend\n"));
      });
    });
  }

  void toolTipChanged() {
    ask(propertyCall(m_service, m_path, QStringLiteral("ToolTip")), [this](const QDBusMessage& toolTip) {
      write(QStringLiteral("tooltip\n") + texts(toolTip) + QStringLiteral("end\n"));
    });
  }

 private:
  static QString texts(const QDBusMessage& reply) {
    const QVariant value = answered(reply);
    return value.isValid() ? titleAndDescription(value.value<QDBusArgument>())
                           : QStringLiteral("title \ndescription \n");
  }

  void ask(const QDBusMessage& call, std::function<void(const QDBusMessage&)> then) {
    auto* pending = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [pending, then = std::move(then)] {
      pending->deleteLater();
      then(pending->reply());
    });
  }

  void write(const QString& text) {
    QFile file(m_record);
    if (file.open(QIODevice::Append)) file.write(text.toUtf8());
  }

  QString m_record;
  QStringList m_items;
  QString m_service;  // the last item that registered
  QString m_path;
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
