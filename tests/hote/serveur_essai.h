#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <functional>

namespace essai {

// A small HTTP/1.1 server on loopback, answering from the test's own event loop: the pages the
// engine tests load, and the requests those pages make.
class ServeurEssai {
public:
    struct Requete {
        QByteArray methode;
        QByteArray chemin; // without the query
        QHash<QByteArray, QByteArray> entetes; // names in lower case
        QByteArray corps;
    };
    struct Reponse {
        int statut = 200;
        QByteArray type = "text/html; charset=utf-8";
        QByteArray corps;
        QList<QPair<QByteArray, QByteArray>> entetes;
        bool muette = false; // keeps the connection open and never answers
        bool sansLongueur = false; // says no length: the body ends when the connection closes
    };
    using Route = std::function<Reponse(const Requete &)>;

    ServeurEssai();
    ~ServeurEssai();

    bool ecouter(quint16 port = 0);
    void fermer(); // refuses connections from now on; open ones are dropped
    quint16 port() const { return portEcoute; }
    QUrl adresse(const QString &chemin) const;

    void route(const QByteArray &chemin, Route route);
    void page(const QByteArray &chemin, const QByteArray &html);

    QList<Requete> requetes;

private:
    void lire(QTcpSocket *socket);
    void repondre(QTcpSocket *socket, const Requete &requete);

    QTcpServer serveur;
    quint16 portEcoute = 0;
    QHash<QByteArray, Route> routes;
    QHash<QTcpSocket *, QByteArray> tampons;
    QList<QPointer<QTcpSocket>> retenues;
};

} // namespace essai
