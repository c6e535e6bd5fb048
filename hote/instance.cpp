#include "hote/instance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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

// The socket's address; false when the path does not fit in one.
bool adresseDe(const QString &nom, sockaddr_un &adresse)
{
    const QByteArray chemin = QFile::encodeName(nom);
    adresse = sockaddr_un{};
    adresse.sun_family = AF_UNIX;
    if (chemin.isEmpty() || size_t(chemin.size()) >= sizeof adresse.sun_path)
        return false;
    std::memcpy(adresse.sun_path, chemin.constData(), size_t(chemin.size()));
    return true;
}

// Waits up to `ms` for `evenements` on `fd`.
bool attendre(int fd, short evenements, int ms)
{
    pollfd p{fd, evenements, 0};
    int n;
    do {
        n = ::poll(&p, 1, ms);
    } while (n < 0 && errno == EINTR);
    return n == 1 && (p.revents & evenements);
}

bool prevenir(const QString &nom)
{
    sockaddr_un adresse;
    if (!adresseDe(nom, adresse))
        return false;
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (s < 0)
        return false;
    bool ok = ::connect(s, reinterpret_cast<sockaddr *>(&adresse), sizeof adresse) == 0
        || (errno == EAGAIN && attendre(s, POLLOUT, 1000));
    if (ok) {
        int erreur = 0;
        socklen_t taille = sizeof erreur;
        ok = ::getsockopt(s, SOL_SOCKET, SO_ERROR, &erreur, &taille) == 0 && erreur == 0
            && attendre(s, POLLOUT, 1000) && ::send(s, demande.constData(), size_t(demande.size()), MSG_NOSIGNAL) == demande.size();
    }
    ::close(s);
    return ok;
}

// One connection of a later start: it has `delai` to say the one known request.
class Connexion : public QObject {
public:
    Connexion(int fd, std::chrono::milliseconds delai, std::function<void()> surDemande, QObject *parent)
        : QObject(parent), fd(fd), lecture(fd, QSocketNotifier::Read), surDemande(std::move(surDemande))
    {
        connect(&lecture, &QSocketNotifier::activated, this, [this] { lire(); });
        QTimer::singleShot(delai, this, [this] { fermer(); });
    }
    ~Connexion() override { ::close(fd); }

private:
    void lire()
    {
        char tampon[64];
        const ssize_t n = ::recv(fd, tampon, size_t(demande.size() - recu.size()), 0);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        if (n <= 0) {
            fermer();
            return;
        }
        recu.append(tampon, n);
        if (recu.size() < demande.size())
            return;
        // Only the one known request counts; anything else from the socket is dropped.
        const bool connue = recu == demande;
        fermer();
        if (connue && surDemande)
            surDemande();
    }
    void fermer()
    {
        lecture.setEnabled(false);
        deleteLater();
    }

    int fd;
    QSocketNotifier lecture;
    QByteArray recu;
    std::function<void()> surDemande;
};

} // namespace

InstanceUnique::InstanceUnique(const QString &dossier) : cheminVerrou(dossier + QStringLiteral("/instance.lock"))
{
    QDir().mkpath(dossier);
    serveurNom = cheminServeur(dossier);
}

InstanceUnique::~InstanceUnique()
{
    connexions.reset();
    guetteur.reset();
    if (ecoute >= 0) {
        ::close(ecoute);
        ::unlink(QFile::encodeName(serveurNom).constData());
    }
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
        ecouter();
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

bool InstanceUnique::ecouter()
{
    sockaddr_un adresse;
    if (!adresseDe(serveurNom, adresse))
        return false;
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (s < 0)
        return false;
    // The lock is ours: a socket left there is a crashed run's.
    ::unlink(adresse.sun_path);
    if (::bind(s, reinterpret_cast<sockaddr *>(&adresse), sizeof adresse) != 0 || ::chmod(adresse.sun_path, 0600) != 0
        || ::listen(s, 8) != 0) {
        ::close(s);
        return false;
    }
    ecoute = s;
    connexions = std::make_unique<QObject>();
    guetteur = std::make_unique<QSocketNotifier>(ecoute, QSocketNotifier::Read);
    QObject::connect(guetteur.get(), &QSocketNotifier::activated, guetteur.get(), [this] { accepter(); });
    return true;
}

void InstanceUnique::accepter()
{
    int fd;
    while ((fd = ::accept4(ecoute, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0)
        new Connexion(fd, delaiDemande, [this] {
            if (surDemande)
                surDemande();
        }, connexions.get());
}

} // namespace hote
