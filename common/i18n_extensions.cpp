/*
 * Both lookups go to the installed Qt translators under one context.
 */
#include "common/i18n_extensions.h"

#include <QCoreApplication>

namespace clavory {

QString I18nMixin::translate(const char* source_text) { return QCoreApplication::translate("sync", source_text); }

QString I18nMixin::translate(const QString& source_text)
{
    // Named so that its bytes outlive the pointer passed on.
    const QByteArray key = source_text.toUtf8();
    return QCoreApplication::translate("sync", key.constData());
}

}  // namespace clavory
