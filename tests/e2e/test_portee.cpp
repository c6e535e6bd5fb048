// What the service's page reaches with the real program: a page whose scripts watch every request
// never sees the access code of a sign-up made on the program's own screen, and a page that moves
// its base elsewhere does not send it there.
#include "tests/e2e/banc.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QThread>

namespace e2e {
namespace {

void pause(int ms) { QThread::msleep(ulong(ms)); }

constexpr int entreeFinieMs = 900;

class Portee : public E2E {};

// Wraps the page's request functions and JSON.stringify, keeps what they saw in local storage
// across the page's loads, and reports it with the functions it kept, so the report adds nothing.
const char *const scriptEspion = R"((function () {
  var ouvrir = XMLHttpRequest.prototype.open, envoyer = XMLHttpRequest.prototype.send,
      entete = XMLHttpRequest.prototype.setRequestHeader, chercher = window.fetch, enTexte = JSON.stringify;
  var vus = JSON.parse(localStorage.getItem('essai_vus') || '[]');
  var chargements = Number(localStorage.getItem('essai_chargements') || 0) + 1;
  localStorage.setItem('essai_chargements', String(chargements));
  function noter(quoi) { vus.push(String(quoi)); localStorage.setItem('essai_vus', enTexte(vus)); }
  XMLHttpRequest.prototype.open = function (m, u) { noter('open ' + m + ' ' + u); return ouvrir.apply(this, arguments); };
  XMLHttpRequest.prototype.send = function (corps) { noter('send ' + corps); return envoyer.apply(this, arguments); };
  XMLHttpRequest.prototype.setRequestHeader = function (n, v) { noter('header ' + n + ' ' + v); return entete.apply(this, arguments); };
  window.fetch = function (u, o) { noter('fetch ' + u + ' ' + enTexte(o || {})); return chercher.apply(this, arguments); };
  JSON.stringify = function () { var t = enTexte.apply(JSON, arguments); noter('stringify ' + t); return t; };
  var x = new XMLHttpRequest();
  ouvrir.call(x, 'POST', '/_test/rapport');
  envoyer.call(x, enTexte({chargements: chargements, vus: vus}));
})();
)";

TEST_F(Portee, LeCodeDAccesNeParvientPasAuxScriptsDeLaPage)
{
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const QString script = dossier.filePath(QStringLiteral("espion.js"));
    QFile fichier(script);
    ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
    fichier.write(scriptEspion);
    fichier.close();

    Service service({QStringLiteral("--script"), script});
    ASSERT_TRUE(service.enMarche());
    const QString code = codeUnique();
    const Inscription formulaire{nomDeBoutique("Boutique Espion"), QStringLiteral("0701020304"), code, false};
    Programme programme(dossiers, service.adresse());
    ASSERT_TRUE(programme.attendre(QStringLiteral("ecran compte"))) << programme.resume().toStdString();
    ASSERT_TRUE(programme.attendre(QStringLiteral("mode inscription"), 5000)) << programme.resume().toStdString();
    ASSERT_TRUE(programme.trouverFenetre()) << programme.resume().toStdString();
    pause(entreeFinieMs);
    ASSERT_TRUE(remplirInscription(programme, formulaire));
    // Signed in: the page opens the shop.
    ASSERT_TRUE(programme.attendre(QStringLiteral("ecran boutique"))) << programme.resume().toStdString();
    verifierInscriptionRecue(service, formulaire);

    // The shop's page, loaded after the sign-up, reports everything the page's scripts saw.
    QJsonObject page;
    QElapsedTimer montre;
    montre.start();
    while (page.value(QStringLiteral("chargements")).toInt() < 2 && montre.elapsed() < attenteOutilMs) {
        if (const auto rapport = service.rapport())
            page = QJsonDocument::fromJson(rapport->value(QStringLiteral("corps")).toString().toUtf8()).object();
        pause(100);
    }
    ASSERT_GE(page.value(QStringLiteral("chargements")).toInt(), 2) << texteJson(page).toStdString();
    ASSERT_TRUE(page.value(QStringLiteral("vus")).isArray()) << texteJson(page).toStdString();
    EXPECT_FALSE(texteJson(page).contains(code)) << texteJson(page).toStdString();
    EXPECT_FALSE(texteJson(page).contains(QStringLiteral("/api/signup"))) << texteJson(page).toStdString();
    EXPECT_TRUE(programme.fermer()) << programme.resume().toStdString();
    verifierSecret(code, {&programme});
}

// A server elsewhere that says yes to every cross-origin request and keeps what it was sent.
const char *const serveurComplaisant = R"(import http.server, sys
class Complaisant(http.server.BaseHTTPRequestHandler):
    def autoriser(self):
        self.send_header('Access-Control-Allow-Origin', '*')
        self.send_header('Access-Control-Allow-Headers', 'content-type')
        self.send_header('Access-Control-Allow-Methods', 'POST')
    def do_OPTIONS(self):
        self.send_response(204); self.autoriser(); self.end_headers()
    def do_POST(self):
        corps = self.rfile.read(int(self.headers.get('content-length', 0)))
        with open(sys.argv[2], 'ab') as f: f.write(self.path.encode() + b' ' + corps + b'\n')
        self.send_response(503); self.autoriser(); self.send_header('Content-Type', 'application/json')
        self.end_headers(); self.wfile.write(b'{}')
    def log_message(self, *a): pass
serveur = http.server.HTTPServer(('127.0.0.1', 0), Complaisant)
with open(sys.argv[1] + '.tmp', 'w') as f: f.write(str(serveur.server_port))
import os; os.rename(sys.argv[1] + '.tmp', sys.argv[1])
serveur.serve_forever()
)";

TEST_F(Portee, UneBaseDeplaceeNEnvoiePasLeCodeDAccesAilleurs)
{
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const QString fichierPort = dossier.filePath(QStringLiteral("port"));
    const QString recus = dossier.filePath(QStringLiteral("recus"));
    QProcess ailleurs;
    ailleurs.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(serveurComplaisant), fichierPort, recus});
    QElapsedTimer montre;
    montre.start();
    while (!QFile::exists(fichierPort) && montre.elapsed() < 10'000)
        pause(50);
    QFile lu(fichierPort);
    ASSERT_TRUE(lu.open(QIODevice::ReadOnly)) << "the server elsewhere did not start";
    const QByteArray port = lu.readAll().trimmed();

    // The page's script moves the document's base to that server before the user submits.
    const QString script = dossier.filePath(QStringLiteral("base.js"));
    QFile fichier(script);
    ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
    fichier.write("(function () { var b = document.createElement('base'); b.href = 'http://127.0.0.1:" + port
                  + "/'; document.head.appendChild(b); })();\n");
    fichier.close();

    Service service({QStringLiteral("--script"), script});
    ASSERT_TRUE(service.enMarche());
    const QString code = codeUnique();
    const Inscription formulaire{nomDeBoutique("Boutique Base"), QStringLiteral("0701020304"), code, false};
    Programme programme(dossiers, service.adresse());
    ASSERT_TRUE(programme.attendre(QStringLiteral("ecran compte"))) << programme.resume().toStdString();
    ASSERT_TRUE(programme.attendre(QStringLiteral("mode inscription"), 5000)) << programme.resume().toStdString();
    ASSERT_TRUE(programme.trouverFenetre()) << programme.resume().toStdString();
    pause(entreeFinieMs);
    ASSERT_TRUE(remplirInscription(programme, formulaire));
    ASSERT_TRUE(programme.attendre(QStringLiteral("ecran boutique"))) << programme.resume().toStdString();
    verifierInscriptionRecue(service, formulaire);
    QFile recu(recus);
    EXPECT_FALSE(recu.exists()) << (recu.open(QIODevice::ReadOnly) ? recu.readAll().toStdString() : std::string());
    EXPECT_TRUE(programme.fermer()) << programme.resume().toStdString();
    ailleurs.kill();
    ailleurs.waitForFinished();
}

} // namespace
} // namespace e2e
