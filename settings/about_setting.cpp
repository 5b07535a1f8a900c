#include "settings/about_setting.h"

#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include "components/button.h"
#include "config.h"
#include "update/new_version_notify_dialog.h"
#include "update/service_endpoint.h"
#include "update/updater.h"

namespace clavory {

AboutSetting::AboutSetting()
{
    _setup_ui();
    _set_style_sheet();
}

void AboutSetting::_setup_ui()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 160, 0, 0);
    layout->setSpacing(0);
    layout->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    auto* logo = new QLabel;
    logo->setFixedSize(60, 60);
    logo->setScaledContents(true);
    logo->setPixmap(QPixmap(QStringLiteral(":/images/logo.png")));
    logo->setObjectName(QStringLiteral("logo"));
    layout->addWidget(logo, 0, Qt::AlignCenter);
    layout->addSpacing(12);
    _app_name_label = new QLabel;
    _app_name_label->setAlignment(Qt::AlignCenter);
    _app_name_label->setObjectName(QStringLiteral("appName"));
    layout->addWidget(_app_name_label);
    layout->addSpacing(12);
    _version_label = new QLabel(QStringLiteral("V0.0.0"));
    _version_label->setText(Updater::current_version_display());
    _version_label->setAlignment(Qt::AlignCenter);
    _version_label->setProperty("style", QStringLiteral("tip"));
    layout->addWidget(_version_label);
    layout->addSpacing(50);
    _version_tip_label = new QLabel;
    _version_tip_label->setTextFormat(Qt::PlainText);
    _version_tip_label->setAlignment(Qt::AlignCenter);
    _version_tip_label->setProperty("style", QStringLiteral("tip"));
    layout->addWidget(_version_tip_label);
    _update_button = new Button(QStringLiteral("Update"), QStringLiteral("primary"));
    _update_button->setObjectName(QStringLiteral("update"));
    _update_button->setMinimumWidth(110);
    _update_button->hide();
    connect(_update_button, &QPushButton::clicked, this, &AboutSetting::_update);
    layout->addWidget(_update_button, 0, Qt::AlignHCenter);
    _retranslate_ui();
}

void AboutSetting::_set_style_sheet()
{
    setStyleSheet(QStringLiteral(
        "#logo { width: 60px; height: 60px; border-radius: 10px; }"
        "#appName { font-weight: 700; font-size: 16px; color: rgba(204, 204, 204, 1); }"
        "QLabel[style=\"tip\"] { font-weight: 500; color: #999893; font-size: 14px; }"
        "QPushButton[style=\"primary\"] { min-width: 110px; height: 42px; border-radius: 21px; margin-top: 40px;"
        " background: rgba(255, 191, 0, 1); color: rgba(0, 0, 0, 1); font-size: 16px; padding: 0px 7px;"
        " font-weight: 900; outline: none; }"));
}

bool AboutSetting::_newer() const
{
    if (!_update_information) return false;
    try {
        return Updater::_compare_version(Updater::_current_version(), _update_information->version()) < 0;
    } catch (const std::exception&) {
        return false;
    }
}

void AboutSetting::set_update_information(const UpdateInformation& u)
{
    _update_information = u;
    if (!_newer()) return;
    _version_tip_label->setText(translate("setting_about_new_version") + QStringLiteral(" V") +
                                Updater::extract_major_minor(u.version()));
    _update_button->show();
}

void AboutSetting::_retranslate_ui()
{
    _app_name_label->setText(QString::fromUtf8(APP_NAME));
    if (_newer()) {
        _version_tip_label->setText(translate("setting_about_new_version") + QStringLiteral(" V") +
                                    Updater::extract_major_minor(_update_information->version()));
    } else if (service_endpoint().base.isEmpty()) {
        // Without a service nothing is asked, so nothing can be said about newer versions.
        _version_tip_label->setText(translate("setting_about_no_service"));
    } else {
        _version_tip_label->setText(translate("setting_about_lastest_version"));
    }
    _update_button->setText(translate("setting_about_btn_update"));
}

void AboutSetting::_update()
{
    if (!_update_information) return;
    NewVersionNotifyDialog::apply_update(this, *_update_information);
}

}  // namespace clavory
