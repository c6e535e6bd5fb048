#pragma once

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QUrl>

namespace essai {

// Catches what the host hands to the user's browser, for every scheme a test names, so that no
// real browser starts.
class CaptureLiens : public QObject {
    Q_OBJECT
public:
    explicit CaptureLiens(const QStringList &schemas = {QStringLiteral("http"), QStringLiteral("https"),
                                                       QStringLiteral("file"), QStringLiteral("mailto"),
                                                       QStringLiteral("javascript"), QStringLiteral("ftp")})
        : schemas(schemas)
    {
        for (const QString &schema : schemas)
            QDesktopServices::setUrlHandler(schema, this, "ouvrir");
    }
    ~CaptureLiens() override
    {
        for (const QString &schema : schemas)
            QDesktopServices::unsetUrlHandler(schema);
    }

    QList<QUrl> ouverts;

public Q_SLOTS:
    void ouvrir(const QUrl &adresse) { ouverts << adresse; }

private:
    QStringList schemas;
};

} // namespace essai
