#pragma once
// Translation for every class that shows texts. Each visible text is a key of
// the context "sync", looked up in the installed catalogue.
//
// A widget class derives from I18nWidget<its Qt base>, sets its texts in its own
// _retranslate_ui() through translate(key), and calls _retranslate_ui() once
// after building its children and applying its style sheet; every later
// language change calls it again:
//
//     class ExportDialog : public I18nWidget<QDialog> {
//         ...
//         void _retranslate_ui() override { _title->setText(translate("export_title")); }
//     };
//
// A class that is not a widget derives from I18nMixin alone; its owner calls its
// _retranslate_ui(). A text from translate() is a copy that does not follow
// later language changes.

#include <QEvent>
#include <QString>

namespace clavory {

class I18nMixin {
public:
    virtual ~I18nMixin() = default;

    // The key's text in the installed catalogue, or the key itself when no
    // installed catalogue holds it.
    static QString translate(const char* source_text);
    static QString translate(const QString& source_text);

    // Sets every visible text; empty unless the class provides its own.
    virtual void _retranslate_ui() {}

protected:
    // Re-translates on QEvent::LanguageChange; other events are not looked at.
    void handle_change_event(QEvent* event)
    {
        if (event->type() == QEvent::LanguageChange) _retranslate_ui();
    }
};

// The widget side of the mix-in: re-translates on a language change and keeps
// the base widget's own change handling for every event.
template <typename Base>
class I18nWidget : public Base, public I18nMixin {
public:
    using Base::Base;

protected:
    void changeEvent(QEvent* event) override
    {
        handle_change_event(event);
        Base::changeEvent(event);
    }
};

}  // namespace clavory
