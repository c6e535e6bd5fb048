#include "hote/instance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace hote {

namespace {

const QByteArray demande = "montrer\n";

QString cheminServeur(const QString &dossier)
{
    const QByteArray empreinte =
        QCryptographicHash::hash(QFileInfo(dossier).absoluteFilePath().toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    QString lieu = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (lieu.isEmpty())
        lieu = QDir::tempPath();
    return lieu + QStringLiteral("/korvalune-") + QString::fromLatin1(empreinte);
}

bool prevenir(const QString &nom)
{
    QLocalSocket socket;
    socket.connectToServer(nom);
    if (!socket.waitForConnected(1000))
        return false;
    socket.write(demande);
    return socket.waitForBytesWritten(1000);
}

} // namespace

InstanceUnique::InstanceUnique(const QString &dossier)
    : serveurNom(cheminServeur(dossier)), cheminVerrou(dossier + QStringLiteral("/instance.lock"))
{
    QDir().mkpath(dossier);
}

InstanceUnique::~InstanceUnique()
{
    serveur.reset();
    if (verrou >= 0)
        ::close(verrou);
}

InstanceUnique::Issue InstanceUnique::obtenir()
{
    // The lock decides, not the socket: two starts at once must not both take the socket over.
    // A bare advisory lock, not QLockFile: nothing to write or sync to disk before the first frame,
    // and nothing stale to take back after a crash.
    const QByteArray chemin = QFile::encodeName(cheminVerrou);
    verrou = ::open(chemin.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (verrou < 0)
        verrou = ::open(chemin.constData(), O_RDONLY | O_CLOEXEC); // a folder made read-only since
    if (verrou < 0) {
        // An unwritable settings folder: nobody can hold the lock, so run rather than refuse.
        return Issue::premiere;
    }
    if (::flock(verrou, LOCK_EX | LOCK_NB) == 0) {
        QLocalServer::removeServer(serveurNom);
        serveur = std::make_unique<QLocalServer>();
        serveur->setSocketOptions(QLocalServer::UserAccessOption);
        QObject::connect(serveur.get(), &QLocalServer::newConnection, serveur.get(), [this] { accepter(); });
        // Without the socket the program still runs; a second start will just not find it.
        serveur->listen(serveurNom);
        return Issue::premiere;
    }
    const int erreur = errno;
    ::close(verrou);
    verrou = -1;
    if (erreur != EWOULDBLOCK)
        return Issue::premiere; // a folder where locks do not work: run as well
    // The first one may still be starting: give it a few seconds to open its socket.
    const QDeadlineTimer limite(5000);
    while (!limite.hasExpired()) {
        if (prevenir(serveurNom))
            return Issue::signalee;
        QThread::msleep(100);
    }
    return Issue::injoignable;
}

void InstanceUnique::accepter()
{
    while (QLocalSocket *socket = serveur->nextPendingConnection()) {
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
            if (socket->bytesAvailable() < demande.size())
                return;
            // Only the one known request counts; anything else from the socket is dropped.
            const QByteArray recu = socket->read(demande.size());
            if (recu == demande && surDemande)
                surDemande();
            socket->disconnectFromServer();
        });
    }
}

} // namespace hote
