/*
 * Builds a card of fixed size on the dialog's transparent panel, with a close button below it. The
 * constructor makes the rights notice first, then sets the style sheet and lays out the widgets,
 * which copy the stored texts once. Sheet and widgets meet through object names and the "style"
 * property, so renaming one side alone drops the look without an error. The static functions use
 * no instance and can be called without a dialog.
 */
#include "components/dialogs/about.h"

#include <QDate>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QUrl>
#include <QVBoxLayout>

#include "common/utils/url_opener.h"
#include "components/button.h"
#include "config.h"

#ifndef CLAVORY_BRAND_PAGE_URL
// A definition given by the build takes precedence over this fallback.
#define CLAVORY_BRAND_PAGE_URL ""
#endif

namespace clavory {

namespace {

// The "style" property is what the sheet's QLabel[style="weak"] rule matches. The label starts
// without a parent, so the caller must add it to a layout, which hands it to the card.
QLabel* weak_label(const QString& text, const char* object_name)
{
    auto* label = new QLabel(text);
    label->setObjectName(QString::fromLatin1(object_name));
    label->setAlignment(Qt::AlignCenter);
    label->setProperty("style", QStringLiteral("weak"));
    return label;
}

}  // namespace

// _copy_right must be filled before _setup_ui() reads it. The first arg() replaces %1 with the
// year and the second replaces %2 with the name.
About::About(QWidget* parent, const QString& version) : MaskDialog(parent), _version(version)
{
    _copy_right = QStringLiteral("Copyright \u00A9 %1 %2. All rights reserved.")
                      .arg(QDate::currentDate().year())
                      .arg(QString::fromUtf8(APP_NAME));
    _set_style_sheet();
    _setup_ui();
}

// left(5) returns a shorter id whole, so no length check is needed: "128", "a1b2c3d", "9f8e7d6"
// and "prod" give "build-128-a1b2c-9f8e7-prod", while an empty first id leaves two hyphens in a
// row.
QString About::build_line(const QString& build_number, const QString& sync_commit_id,
                          const QString& vantor_commit_id, const QString& env)
{
    return QStringLiteral("build-") + build_number + '-' + sync_commit_id.left(5) + '-' + vantor_commit_id.left(5) +
           '-' + env;
}

QString About::brand_page_url() { return QString::fromUtf8(CLAVORY_BRAND_PAGE_URL); }

void About::_set_style_sheet()
{
    // Qt writes the "::" of a class name as "--" in a selector. The panel itself is made
    // transparent so that only #topFrame is seen as the card.
    setStyleSheet(QStringLiteral("clavory--DialogFrame { padding: 0; background: transparent; }"
                                 "#topFrame {"
                                 " background: rgba(51, 51, 51, 1);"
                                 " border-radius: 16px;"
                                 " width: 326px;"
                                 " height: 305px;"
                                 "}"
                                 "QPushButton#close {"
                                 " image: url(:/images/sync_version_updating_delete.svg);"
                                 " width: 40px;"
                                 " height: 40px;"
                                 " background: transparent;"
                                 // Without a border of its own the style draws its bevel behind the glyph.
                                 " border: none;"
                                 " outline: none;"
                                 "}"
                                 "QLabel#title {"
                                 " color: rgba(204, 204, 204, 1);"
                                 " font-size: 16px;"
                                 " font-weight: 900;"
                                 " text-align: center;"
                                 "}"
                                 "QLabel[style=\"weak\"] {"
                                 " color: rgba(102, 102, 102, 1);"
                                 " font-size: 14px;"
                                 " font-weight: 500;"
                                 " text-align: center;"
                                 "}"));
}

void About::_setup_ui()
{
    auto* layout = new QVBoxLayout(content);

    auto* top_frame = new QFrame;
    top_frame->setFixedSize(326, 305);
    top_frame->setObjectName(QStringLiteral("topFrame"));
    auto* card = new QVBoxLayout(top_frame);
    card->setAlignment(Qt::AlignHCenter);
    card->setSpacing(0);
    card->setContentsMargins(0, 0, 0, 0);
    // This stretch and the equal one after the build line share the spare height, which keeps the
    // column vertically centred.
    card->addStretch(1);

    auto* logo = new QLabel;
    // The pixmap is stretched to the label's 50 x 50 whatever its own size, so a logo that is not
    // square would be distorted.
    logo->setScaledContents(true);
    logo->setPixmap(QPixmap(QStringLiteral(":/images/logo.png")));
    logo->setFixedSize(50, 50);
    card->addWidget(logo, 0, Qt::AlignCenter);
    card->addSpacing(15);

    auto* title = new QLabel(QString::fromUtf8(APP_NAME));
    title->setObjectName(QStringLiteral("title"));
    title->setAlignment(Qt::AlignCenter);
    card->addWidget(title);
    card->addSpacing(12);

    auto* version = weak_label(_version, "version");
    // The caller's text is shown literally; the label's default would treat text that looks like
    // markup as rich text.
    version->setTextFormat(Qt::PlainText);
    card->addWidget(version);
    card->addSpacing(25);

    auto* copy_right = weak_label(_copy_right, "copyRight");
    copy_right->setWordWrap(true);
    copy_right->setMaximumWidth(500);
    card->addWidget(copy_right);
    card->addSpacing(22);

    // The brand's page opens in the browser; the dialog stays open.
    auto* net = weak_label(QStringLiteral("<a style=\"color:rgba(255, 191, 0, 1);\" href=\"%1\">Brannoc</a>")
                               .arg(brand_page_url().toHtmlEscaped()),
                           "net");
    // Rich text makes the anchor clickable. The address was escaped for the attribute, and
    // linkActivated is emitted because the label is not told to open links itself.
    net->setTextFormat(Qt::RichText);
    connect(net, &QLabel::linkActivated, this, [](const QString& link) { open_url(QUrl(link)); });
    card->addWidget(net);
    card->addSpacing(15);

    auto* build = weak_label(build_line(QString::fromUtf8(BUILD_NUMBER), QString::fromUtf8(SYNC_COMMIT_ID),
                                        QString::fromUtf8(VANTOR_COMMIT_ID), QString::fromUtf8(ENV)),
                             "build");
    card->addWidget(build);
    card->addStretch(1);

    layout->addWidget(top_frame);
    layout->addSpacing(20);

    auto* close_button = new Button(QString());
    close_button->setObjectName(QStringLiteral("close"));
    // Closing runs MaskDialog's closeEvent, which ends the registration and gives the focus back.
    // The base sets WA_DeleteOnClose, so the dialog must be created with new.
    connect(close_button, &QPushButton::clicked, this, &QWidget::close);
    layout->addWidget(close_button, 0, Qt::AlignCenter);

    set_content_alignment(Qt::AlignCenter);
}

}  // namespace clavory
