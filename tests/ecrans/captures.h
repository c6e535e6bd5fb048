#pragma once

#include <QDir>
#include <QImage>
#include <QString>
#include <QWidget>

// Pictures of the screens for a person to look at, under the build folder when ctest runs us.
inline QString dossierCaptures()
{
    QString base = qEnvironmentVariable("KORVA_ARTEFACTS");
    if (base.isEmpty())
        base = QDir::temp().filePath(QStringLiteral("korva-artefacts"));
    const QString dossier = QDir(base).filePath(QStringLiteral("ecrans"));
    QDir().mkpath(dossier);
    return dossier;
}

inline QString ecrireCapture(QWidget &ecran, const QString &nom)
{
    const QString chemin = QDir(dossierCaptures()).filePath(nom + QStringLiteral(".png"));
    ecran.grab().save(chemin);
    return chemin;
}
