#pragma once
// A stand-in clip view for the media panel tests: plain items over records,
// kept in path order through the shared insertion rule, a selection set by the
// test, and the offset reports the view relays.

#include <QCoreApplication>
#include <QLabel>
#include <QList>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <vector>

#include "avlist/av_item_mixin.h"
#include "avlist/av_list_mixin.h"
#include "avlist/menu_mixin.h"
#include "define/records.h"

namespace app_tests {

class TestItem : public clavory::AVItemMixin {
public:
    explicit TestItem(MediaFileInfoPtr record, QWidget* parent = nullptr)
        : AVItemMixin(std::move(record), parent), _offset(new QLabel(this))
    {
        _offset->setObjectName(QStringLiteral("offset"));
        _offset->hide();
    }
    void update_timecode() override { ++timecode_updates; }
    QLabel* offset_label() const override { return _offset; }

    int timecode_updates = 0;

private:
    QLabel* _offset;
};

class TestView : public QWidget, public clavory::AVListMixin, public clavory::MenuMixin {
public:
    TestView() { new QVBoxLayout(this); }

    QList<clavory::AVItemMixin*> items() const override { return _items; }
    QList<clavory::AVItemMixin*> selected_items() const override { return selection; }
    QList<clavory::AVItemMixin*> find_items_with_filepaths(const QStringList& filepaths) const override
    {
        QList<clavory::AVItemMixin*> found;
        for (auto* item : _items) {
            if (filepaths.contains(item->filepath())) found.append(item);
        }
        return found;
    }
    QWidget* menu_host() override { return this; }
    void post_offset_changed(const QStringList& paths, const clavory::OffsetOption& option) override
    {
        relayed.emplace_back(paths, option);
    }

    // What a view does with an import report.
    void import_records(const QList<MediaFileInfoPtr>& records)
    {
        for (const auto& record : records_to_insert(records)) {
            auto* item = new TestItem(record, this);
            _items.insert(find_item_insert_row(item), item);
        }
    }
    void remove_paths(const QStringList& paths)
    {
        for (auto* item : find_items_with_filepaths(paths)) {
            _items.removeOne(item);
            selection.removeOne(item);
            delete item;
        }
    }
    QStringList paths() const
    {
        QStringList out;
        for (auto* item : _items) out.append(item->filepath());
        return out;
    }
    TestItem* item(int index) const { return static_cast<TestItem*>(_items.at(index)); }

    QList<clavory::AVItemMixin*> selection;
    std::vector<std::pair<QStringList, clavory::OffsetOption>> relayed;

private:
    QList<clavory::AVItemMixin*> _items;
};

inline MediaFileInfoPtr record_at(const std::string& path)
{
    auto record = std::make_shared<MediaFileInfo>();
    record->sourceURL = path;
    record->file = path.substr(path.find_last_of('/') + 1);
    return record;
}

}  // namespace app_tests

#include "common/managers/language_manager.h"
#include "media_fixtures.h"
#include "resources.h"

namespace app_tests {

// Installs the catalogue of `language` (a LanguageManager::Language value)
// without saving the choice; the resources are registered on the first call.
inline void use_language(int language)
{
    clavory::register_resources();
    clavory::LanguageManager::instance().set_language(language, false);
    // The language change reaches the widgets as posted events.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    QCoreApplication::processEvents();
}

// A record whose file timecode runs at `fps`, so its preferred rate is `fps`.
inline MediaFileInfoPtr record_with_rate(const std::string& path, float fps)
{
    auto record = record_at(path);
    record->timeCode.fileTC = "01:00:00:00";
    record->timeCode.fileTcFPS = fps;
    record->frameRate = fps;
    return record;
}

}  // namespace app_tests

namespace app_tests {

// A one-second 160 x 120 clip at 25 fps with stereo sound and the file
// timecode `timecode`, made with ffmpeg (tests/support's fixtures library).
inline bool make_movie(const QString& path, const char* timecode)
{
    return fixtures::runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=1", "-f", "lavfi", "-i",
                                "sine=frequency=440:sample_rate=48000:duration=1", "-c:v", "mpeg4", "-c:a",
                                "pcm_s16le", "-timecode", timecode, path.toStdString()});
}

}  // namespace app_tests
