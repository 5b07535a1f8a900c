/*
 * Keeps a channel's volume and two parallel lists, owner paths and their tracks, which grow
 * together.
 */
#include "components/track/channel.h"

#include <cstdio>

namespace clavory {

Channel::Channel(int number, int volume, QString name, QStringList owners, int id, int track_id, bool muted)
    : QObject(nullptr),
      _number(number),
      _volume(volume),
      _name(std::move(name)),
      _owners(std::move(owners)),
      _muted(muted),
      _id(id),
      _track_id(track_id)
{
    // Two owners with track 3 give 3, 3, so that entry i of both lists describes the same owner.
    for (qsizetype i = 0; i < _owners.size(); ++i) _owner_track_ids.append(track_id);
}

void Channel::volume(int v)
{
    std::puts("volume change");
    std::fflush(stdout);
    // Stored before the signal, so a listener that calls volume() reads the new value.
    _volume = v;
    emit volume_changed(this, v);
}

void Channel::append_owner(const QString& path) { append_owner(path, _track_id); }

void Channel::append_owner(const QString& path, int track_id)
{
    _owners.append(path);
    _owner_track_ids.append(track_id);
}

}  // namespace clavory
