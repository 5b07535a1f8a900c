/*
 * Builds a picture card with a title, a text and an update button, and passes the update on when
 * that button is clicked. The click closes the card first and then calls the static apply_update,
 * which works without a dialog instance. From there the flow either opens a page in the browser or
 * runs a second, modal dialog over the parent's window.
 */
#include "update/new_version_notify_dialog.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "common/app_log.h"
#include "common/utils/platform.h"
#include "common/utils/url_opener.h"
#include "components/notices/toast_manager.h"
#include "update/service_endpoint.h"
#include "update/updating_dialog.h"

namespace clavory {

// The texts are translated once, here; _retranslate_ui is empty, so an open card keeps the
// language it was built with.
NewVersionNotifyDialog::NewVersionNotifyDialog(UpdateInformation update_info, QWidget* parent)
    : I18nWidget<MaskDialog>(parent), _update_info(std::move(update_info))
{
    auto* outer = new QVBoxLayout;
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);

    auto* card = new QFrame;
    card->setAutoFillBackground(true);
    // The # selectors match the object names set below, so renaming one drops its style. The
    // update button's radius of 17 is half its height of 34, which gives round ends.
    content->setStyleSheet(QStringLiteral(
        ".clavory--DialogFrame { background: transparent; }"
        ".QFrame { image: url(:/images/sync_version_updating.png); image-position: bottom; }"
        "QPushButton#close { image: url(:/images/sync_version_updating_delete.svg); width: 40px; height: 40px;"
        " background: transparent; outline: none; border: none; min-width: 40px; padding: 0px; }"
        "QLabel#title { font-weight: 900; font-size: 16px; color: rgba(38, 38, 38, 1); }"
        "QLabel#info { font-weight: 500; font-size: 14px; color: rgba(89, 89, 89, 1); }"
        "QPushButton#update { min-width: 110px; border-radius: 17px; height: 34px; font-weight: 900;"
        " font-size: 13px; background: rgba(255, 191, 0, 1); color: rgba(18, 18, 18, 1); }"));
    card->setFixedSize(240, 348);

    // Items stack upwards from the bottom: the button is added first and sits lowest, then the
    // text, then the title. The stretch added last takes the spare room at the top.
    auto* card_layout = new QBoxLayout(QBoxLayout::BottomToTop, card);
    card_layout->setSpacing(0);
    card_layout->setContentsMargins(0, 0, 0, 30);
    auto* update_button = new QPushButton(translate("update_now_btn"));
    update_button->setObjectName(QStringLiteral("update"));
    connect(update_button, &QPushButton::clicked, this, &NewVersionNotifyDialog::_update);
    card_layout->addWidget(update_button, 0, Qt::AlignHCenter | Qt::AlignTop);
    card_layout->addSpacing(38);
    auto* info = new QLabel(translate("update_new_version_contant"));
    info->setObjectName(QStringLiteral("info"));
    info->setWordWrap(true);
    info->setFixedWidth(200);
    info->setAlignment(Qt::AlignHCenter);
    card_layout->addWidget(info, 0, Qt::AlignTop | Qt::AlignHCenter);
    card_layout->addSpacing(10);
    auto* title = new QLabel(translate("update_new_version_title"));
    title->setObjectName(QStringLiteral("title"));
    card_layout->addWidget(title, 0, Qt::AlignHCenter);
    card_layout->addStretch(1);

    outer->addWidget(card);
    outer->addSpacing(30);
    // It has no text; its picture comes from the #close rule.
    auto* close_button = new QPushButton;
    close_button->setObjectName(QStringLiteral("close"));
    close_button->setFixedSize(40, 40);
    connect(close_button, &QPushButton::clicked, this, &QWidget::close);
    outer->addWidget(close_button, 0, Qt::AlignHCenter);
    // Setting the layout makes `content` the parent of the card and the close button, which had
    // none until now.
    content->setLayout(outer);
    set_content_alignment(Qt::AlignCenter);
}

void NewVersionNotifyDialog::_update()
{
    app_log::info("new version update clicked, version {} uri {}", _update_info.version(), _update_info.uri());
    // The information is copied and the window looked up before close(), so nothing after it
    // relies on the dialog still existing. The QPointer turns null if the window goes away
    // meanwhile, and without a parent nothing is applied.
    const UpdateInformation information = _update_info;
    QPointer<QWidget> window = parentWidget() ? parentWidget()->window() : nullptr;
    close();
    if (window) apply_update(window, information);
}

void NewVersionNotifyDialog::apply_update(QWidget* parent, const UpdateInformation& update_info)
{
    apply_update_for(parent, update_info, is_macos());
}

// `parent` may be null for the download page, but not when `in_place` is true, where its window()
// is called directly.
void NewVersionNotifyDialog::apply_update_for(QWidget* parent, const UpdateInformation& update_info, bool in_place)
{
    if (!in_place) {
        const QUrl page = service_endpoint().download_page;
        if (page.isEmpty()) {
            ToastManager::instance().show(translate("update_no_download_page"), parent ? parent->window() : nullptr);
            return;
        }
        open_url(page);
        return;
    }
    QPointer<UpdatingDialog> dialog = new UpdatingDialog(update_info, parent->window());
    // Started before exec(), which does not return until the dialog is closed.
    dialog->_update();
    dialog->exec();
}

}  // namespace clavory
