#pragma once
// The AAF stored format: how the objects of a file and its meta dictionary are laid
// out in a compound file. Every object is a storage whose class id is the object's
// class; its "properties" stream lists (pid, stored form, length) and the values.
// Strong references name child storages, vectors and sets add an index stream, and
// weak references carry the key of their target and a tag into the root's
// "referenced properties" table.

#include <cstdint>
#include <string>

#include "aafwriter/aaf_model.h"

namespace aaf {

class CompoundFileWriter;

namespace detail {
class Store;
}

namespace stored {

// Stored forms of the properties stream.
inline constexpr uint16_t kFormData = 0x82;
inline constexpr uint16_t kFormStrongReference = 0x22;
inline constexpr uint16_t kFormStrongReferenceVector = 0x32;
inline constexpr uint16_t kFormStrongReferenceSet = 0x3A;
inline constexpr uint16_t kFormWeakReference = 0x02;
inline constexpr uint16_t kFormWeakReferenceVector = 0x12;
inline constexpr uint16_t kFormWeakReferenceSet = 0x1A;

// The storage (or collection) name of a property: its name, "-" and its pid in hex.
// Names that would not leave room for the element suffix "{ffffffff}" (collections)
// or the 31 characters of an entry name keep their first eight and their last
// characters around a "-".
std::u16string propertyStorageName(const std::string& name, uint16_t pid, bool collection);

// Completes what the object model requires, checks that every required property has a
// value and every weak reference reaches an object of the file, then lays the whole
// file out in `out`.
Result build(detail::Store& store, CompoundFileWriter& out);

}  // namespace stored
}  // namespace aaf
