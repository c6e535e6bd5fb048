#include "src/marque.h"

#include <gtest/gtest.h>

using korva::adresseDepart;
using korva::reglerAdresse;

namespace {

struct Cas {
    const char *nom;
    QStringList arguments;
    QString attendue; // empty: the production address stays
};

} // namespace

TEST(Marque, reglerAdresse)
{
    const QString prod = korva::adresseProduction();
    ASSERT_TRUE(prod.startsWith("https://"));
    ASSERT_TRUE(prod.endsWith("/gestion"));
    const QString local = "http://localhost:8080/gestion";
    const QString longue = "--adresse=http://localhost/" + QString(200000, 'a');
    // Other spellings of the loopback address are refused although they name the same machine:
    // 2130706433 is 127 × 2^24 + 1, and 0x7f is 127. Accepted addresses come out normalized, with
    // scheme and host in lower case and é and the space percent-encoded.
    const std::vector<Cas> cas = {
        {"aucune option", {"korvalune"}, {}},
        {"localhost avec port et chemin", {"--adresse=" + local}, local},
        {"127.0.0.1", {"--adresse=http://127.0.0.1:9000/gestion"}, "http://127.0.0.1:9000/gestion"},
        {"https refusé", {"--adresse=https://localhost/gestion"}, {}},
        {"autre hôte", {"--adresse=http://example.com/gestion"}, {}},
        {"127.1 refusé", {"--adresse=http://127.1/gestion"}, {}},
        {"décimal refusé", {"--adresse=http://2130706433/gestion"}, {}},
        {"hexadécimal refusé", {"--adresse=http://0x7f.0.0.1/gestion"}, {}},
        {"127.0.0.2 refusé", {"--adresse=http://127.0.0.2/gestion"}, {}},
        {"IPv6 refusé", {"--adresse=http://[::1]:80/gestion"}, {}},
        {"vide", {"--adresse="}, {}},
        {"majuscules acceptées puis abaissées", {"--adresse=HTTP://LOCALHOST:8080/gestion"}, local},
        {"nom de l'option sensible à la casse", {"--ADRESSE=" + local}, {}},
        {"option en deux arguments", {"--adresse", local}, {}},
        {"la dernière acceptée gagne", {"--adresse=http://localhost:1/a", "--adresse=http://127.0.0.1:2/b"}, "http://127.0.0.1:2/b"},
        {"un refus n'efface rien", {"--adresse=" + local, "--adresse=https://localhost/"}, local},
        {"pas une URI", {"--adresse=::::"}, {}},
        {"caractères étranges", {"--adresse=http://local host/\x01"}, {}},
        {"absurdement longue", {longue}, "http://localhost/" + QString(200000, 'a')},
        {"encodée", {"--adresse=http://localhost/gestion?q=é b"}, "http://localhost/gestion?q=%C3%A9%20b"},
    };
    for (const auto &c : cas) {
        adresseDepart = prod;
        reglerAdresse(c.arguments);
        // An empty expected value stands for the production address, so a refusal and a missing
        // option are checked alike.
        EXPECT_EQ(adresseDepart, c.attendue.isEmpty() ? prod : c.attendue) << c.nom;
    }
    // The global outlives this test, so later ones in the same process must find the production
    // address.
    adresseDepart = prod;
}
