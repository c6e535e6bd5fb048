#include "hote/instance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hote {

namespace {

const QByteArray demande = "montrer\n";

// Nobody else may enter the socket's folder: whoever can could take its name before us, or stand
// in for us and hear the next start. A link is not followed: its target may change.
bool dossierPrive(const QString &dossier)
{
    struct stat etat {};
    return ::lstat(QFile::encodeName(dossier).constData(), &etat) == 0 && S_ISDIR(etat.st_mode)
        && etat.st_uid == ::geteuid() && (etat.st_mode & 0777) == 0700;
}

// The session's runtime folder when it is sound, or else a folder of our own in the settings
// folder; never a name anyone could guess in a shared folder such as /tmp.
QString cheminServeur(const QString &dossier)
{
    const QByteArray empreinte =
        QCryptographicHash::hash(QFileInfo(dossier).absoluteFilePath().toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    QString lieu = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (lieu.isEmpty() || !QDir::isAbsolutePath(lieu) || !dossierPrive(lieu)) {
        lieu = QFileInfo(dossier).absoluteFilePath() + QStringLiteral("/instance");
        ::mkdir(QFile::encodeName(lieu).constData(), 0700); // already there is fine: it is checked all the same
        if (!dossierPrive(lieu))
            return QString();
    }
    return lieu + QStringLiteral("/korvalune-") + QString::fromLatin1(empreinte);
}

bool prevenir(const QString &nom)
{
    if (nom.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(nom);
    if (!socket.waitForConnected(1000))
        return false;
    socket.write(demande);
    return socket.waitForBytesWritten(1000);
}

} // namespace

InstanceUnique::InstanceUnique(const QString &dossier) : cheminVerrou(dossier + QStringLiteral("/instance.lock"))
{
    QDir().mkpath(dossier);
    serveurNom = cheminServeur(dossier);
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
        // Without the socket the program still runs; a second start will just not find it.
        if (serveurNom.isEmpty())
            return Issue::premiere;
        QLocalServer::removeServer(serveurNom);
        serveur = std::make_unique<QLocalServer>();
        serveur->setSocketOptions(QLocalServer::UserAccessOption);
        QObject::connect(serveur.get(), &QLocalServer::newConnection, serveur.get(), [this] { accepter(); });
        serveur->listen(serveurNom);
        return Issue::premiere;
    }
    const int erreur = errno;
    ::close(verrou);
    verrou = -1;
    if (erreur != EWOULDBLOCK)
        return Issue::premiere; // a folder where locks do not work: run as well
    if (serveurNom.isEmpty())
        return Issue::injoignable; // no sound place to reach the first one: no use waiting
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
        // A connection that never says its request must not stay open for the life of the program.
        QTimer::singleShot(delaiDemande, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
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
