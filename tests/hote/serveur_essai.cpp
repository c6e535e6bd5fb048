/*
 * Serves HTTP requests by looking up a handler for the exact path, driven entirely by socket
 * signals. `lire` gathers a connection's bytes in `tampons` until a whole request is there,
 * records it in `requetes`, then hands it to `repondre`, which writes the answer and closes, or
 * holds the socket if the answer is `muette`. `ecouter` must succeed before `adresse` gives a
 * usable URL, since the port is only known then.
 */
#include "tests/hote/serveur_essai.h"

#include <QHostAddress>

namespace essai {

ServeurEssai::ServeurEssai()
{
    QObject::connect(&serveur, &QTcpServer::newConnection, &serveur, [this] {
        while (QTcpSocket *socket = serveur.nextPendingConnection()) {
            socket->setParent(&serveur);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { lire(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                tampons.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

// Aborting the sockets here lets their disconnected handlers run while `tampons` still exists;
// `serveur`, their parent, is destroyed after it.
ServeurEssai::~ServeurEssai() { fermer(); }

bool ServeurEssai::ecouter(quint16 port)
{
    if (!serveur.listen(QHostAddress::LocalHost, port))
        return false;
    portEcoute = serveur.serverPort();
    return true;
}

void ServeurEssai::fermer()
{
    serveur.close();
    tampons.clear();
    for (QTcpSocket *socket : serveur.findChildren<QTcpSocket *>()) {
        socket->abort();
        socket->deleteLater();
    }
}

QUrl ServeurEssai::adresse(const QString &chemin) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(portEcoute).arg(chemin));
}

void ServeurEssai::route(const QByteArray &chemin, Route route) { routes.insert(chemin, std::move(route)); }

void ServeurEssai::page(const QByteArray &chemin, const QByteArray &html)
{
    route(chemin, [html](const Requete &) {
        Reponse r;
        r.corps = html;
        return r;
    });
}

void ServeurEssai::lire(QTcpSocket *socket)
{
    QByteArray &tampon = tampons[socket];
    tampon += socket->readAll();
    for (;;) {
        const qsizetype finEntetes = tampon.indexOf("\r\n\r\n");
        if (finEntetes < 0)
            return;
        // Splitting on the line feed leaves a carriage return at the end of a line, which
        // `trimmed` removes further down.
        const QList<QByteArray> lignes = tampon.left(finEntetes).split('\n');
        Requete requete;
        const QList<QByteArray> premiere = lignes.value(0).trimmed().split(' ');
        requete.methode = premiere.value(0);
        const QByteArray cible = premiere.value(1);
        requete.chemin = cible.left(cible.indexOf('?') < 0 ? cible.size() : cible.indexOf('?'));
        for (qsizetype i = 1; i < lignes.size(); ++i) {
            const qsizetype deuxPoints = lignes[i].indexOf(':');
            if (deuxPoints > 0)
                requete.entetes.insert(lignes[i].left(deuxPoints).trimmed().toLower(), lignes[i].mid(deuxPoints + 1).trimmed());
        }
        const qsizetype longueur = requete.entetes.value("content-length", "0").toLongLong();
        // A partial body stays in the buffer and is parsed again on the next readyRead. With the
        // headers ending at 50 and a length of 10, 64 bytes are needed, 4 of them for the blank
        // line.
        if (tampon.size() < finEntetes + 4 + longueur)
            return;
        requete.corps = tampon.mid(finEntetes + 4, longueur);
        tampon.remove(0, finEntetes + 4 + longueur);
        requetes << requete;
        repondre(socket, requete);
        // Closing may already have run the disconnected handler, which removes the buffer `tampon`
        // refers to, so the loop must not touch it again.
        if (socket->state() != QAbstractSocket::ConnectedState)
            return;
    }
}

void ServeurEssai::repondre(QTcpSocket *socket, const Requete &requete)
{
    Reponse reponse;
    // An unknown path yields an empty function, which tests false and leads to the 404.
    if (const auto route = routes.value(requete.chemin)) {
        reponse = route(requete);
    } else {
        reponse.statut = 404;
        reponse.corps = "<!doctype html><title>absente</title>";
    }
    if (reponse.muette) {
        retenues << socket;
        return;
    }
    QByteArray texte = "HTTP/1.1 " + QByteArray::number(reponse.statut) + " Essai\r\n";
    texte += "Content-Type: " + reponse.type + "\r\n";
    if (!reponse.sansLongueur)
        texte += "Content-Length: " + QByteArray::number(reponse.corps.size()) + "\r\n";
    texte += "Cache-Control: no-store\r\nConnection: close\r\n";
    for (const auto &[nom, valeur] : reponse.entetes)
        texte += nom + ": " + valeur + "\r\n";
    texte += "\r\n" + reponse.corps;
    socket->write(texte);
    // Bytes still waiting to be written are sent before the socket closes.
    socket->disconnectFromHost();
}

} // namespace essai
