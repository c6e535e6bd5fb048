#include "hote/hote.h"
#include "plateforme/canal.h"
#include "plateforme/horloge.h"
#include "src/application.h"
#include "src/marque.h"
#include "src/preferences.h"

#include <QApplication>

namespace {

QCoro::Task<void> lancer(plateforme::Canal &canal, hote::Hote &hoteFenetre)
{
    co_await korva::Preferences::charger(canal);
    hoteFenetre.installerProgramme(new korva::ApplicationKorvaLune(canal));
    hoteFenetre.montrer();
}

} // namespace

int main(int argc, char **argv)
{
    // The web engine is loaded late, from a component: it needs shared GL contexts set up front.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    hote::Hote::preparerProcessus();
    QApplication application(argc, argv);
    korva::ApplicationKorvaLune::preparer(application);

    plateforme::HorlogeQt horloge;
    plateforme::Canal canal(QStringLiteral("korvalune/fenetre"), horloge);
    hote::Hote hoteFenetre(canal, hote::OptionsHote::depuisEnvironnement());

    korva::reglerAdresse(application.arguments());
    auto demarrage = lancer(canal, hoteFenetre);
    return application.exec();
}
