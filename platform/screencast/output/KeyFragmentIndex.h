#pragma once

#include <QString>

#include <cstdint>
#include <map>
#include <set>

namespace screencast {

// Where the fragments that begin with a key picture start, per track number
// (one more than the stream's index), as offsets of their moof boxes.
using KeyFragments = std::map<uint32_t, std::set<int64_t>>;

// The muxer lists every fragment of a fragmented MP4/MOV in the random-access
// index at the file's end, as if each began with a key picture. Players seek
// to those entries: one that begins with a picture made from earlier ones
// shows grey blocks until the next key picture. This keeps, for each track
// named in keyFragments, only the entries of fragments that begin with a key
// picture; the other tracks' entries stay. The file's new size; -1, the file as
// it was, when the file does not end with such an index or cannot be rewritten.
qint64 keepKeyFragmentsInIndex(const QString& path, const KeyFragments& keyFragments);

} // namespace screencast
