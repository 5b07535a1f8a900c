#pragma once
// One channel slot of an audio row of the track panel: the number and name it
// is shown under, its volume from 0 to 100, the files that share the slot and
// where the channel sits in each of them, and whether it carries audio
// timecode that the settings mute. It holds no playback logic: a new volume is
// announced by volume_changed, and the track panel writes it into the options.
//
// A slot is shared by the row controls and the mixer widgets that show it
// (std::shared_ptr); it is made without a Qt parent.

#include <memory>

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace clavory {

class Channel : public QObject {
    Q_OBJECT

public:
    // `owners` holds the first owner's path; each owner's audio track is
    // `track_id` until append_owner says otherwise for a later owner.
    Channel(int number, int volume, QString name, QStringList owners, int id, int track_id, bool muted = false);

    bool muted() const { return _muted; }
    // The owners in the order they joined; a path may occur more than once.
    const QStringList& owners() const { return _owners; }
    // The audio track (index in the file's audio tracks) of each owner, in the
    // order of owners(): the slot stands for channel id() of that track.
    const QList<int>& owner_track_ids() const { return _owner_track_ids; }
    int id() const { return _id; }
    int track_id() const { return _track_id; }
    int number() const { return _number; }
    const QString& name() const { return _name; }

    int volumne() const { return _volume; }
    int volume() const { return _volume; }
    // Prints "volume change", stores v (unchecked) and emits volume_changed,
    // also when v is the volume it already has.
    void volume(int v);

    // Adds an owner whose channel lies on the first owner's track.
    void append_owner(const QString& path);
    // Adds an owner whose channel lies on its own audio track `track_id`.
    void append_owner(const QString& path, int track_id);

signals:
    void volume_changed(clavory::Channel* channel, int volume);

private:
    int _number;
    int _volume;
    QString _name;
    QStringList _owners;
    QList<int> _owner_track_ids;
    bool _muted;
    int _id;
    int _track_id;
};

// The channels of one audio row, in the order they were made.
using ChannelList = QList<std::shared_ptr<Channel>>;

}  // namespace clavory
