/*
 * Makes a notifier whose deleter leaves the deletion to the event loop of the notifier's own
 * thread.
 */
#include "export/export_run_notifier.h"

namespace clavory {

std::shared_ptr<ExportRunNotifier> make_export_run_notifier()
{
    return std::shared_ptr<ExportRunNotifier>(new ExportRunNotifier, [](ExportRunNotifier* notifier) {
        notifier->deleteLater();
    });
}

}  // namespace clavory
