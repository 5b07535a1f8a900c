#pragma once
// Inside the AAF layer: the objects of one file as nodes with their property values,
// shared by the object handles (aaf_model.cpp) and the stored format (aaf_stored_format.cpp).

#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "aafwriter/aaf_model.h"
#include "aafwriter/aaf_object_model.h"

namespace aaf::detail {

// How a property is kept, decided by its type.
enum class Form {
    Data,
    StrongReference,
    StrongReferenceVector,
    StrongReferenceSet,
    WeakReference,
    WeakReferenceVector,
    WeakReferenceSet,
};

Form formOf(const model::PropertyDef& property);

struct Node;
class Store;

struct Property {
    const model::PropertyDef* def = nullptr;
    std::vector<uint8_t> data;  // stored bytes of a data property
    std::vector<Node*> refs;    // targets of references, in order
    std::set<std::vector<uint8_t>> keys;  // unique keys of a strong-reference set's members
};

struct Node {
    const model::ClassDef* cls = nullptr;
    Store* store = nullptr;
    Node* owner = nullptr;  // the object whose strong reference holds this one
    bool permanent = false; // header, content storage and dictionary
    std::vector<Property> properties;

    Property* find(uint16_t pid);
    const Property* find(uint16_t pid) const;
    // The value of the property, added empty when absent.
    Property& slot(const model::PropertyDef& def);
    bool attachedToFile() const;
};

class Store {
public:
    explicit Store(const ProductIdentification& product);

    Node* create(const model::ClassDef& cls);

    Node* root() { return &nodes_[0]; }
    const Node* root() const { return &nodes_[0]; }
    Node* header() { return header_; }
    const Node* header() const { return header_; }
    Node* contentStorage() { return content_; }
    Node* dictionary() { return dictionary_; }

    const model::ObjectModel& model() const { return model_; }

private:
    const model::ObjectModel& model_;
    std::deque<Node> nodes_;
    Node* header_ = nullptr;
    Node* content_ = nullptr;
    Node* dictionary_ = nullptr;
};

// Little-endian encoders of stored values.
void putU8(std::vector<uint8_t>& out, uint8_t v);
void putU16(std::vector<uint8_t>& out, uint16_t v);
void putU32(std::vector<uint8_t>& out, uint32_t v);
void putU64(std::vector<uint8_t>& out, uint64_t v);
void putUtf16(std::vector<uint8_t>& out, const std::u16string& text);  // with the terminating zero
void putAuid(std::vector<uint8_t>& out, const Auid& id);
std::vector<uint8_t> encodeTimeStamp(const TimeStamp& t);
std::vector<uint8_t> encodeMobID(const MobID& id);

// Sets a data property, checking that the bytes fit its type's stored size.
Result setData(Node* node, const char* property, std::vector<uint8_t> bytes);
Result setStrongReference(Node* node, const char* property, Node* target);
Result appendStrongReference(Node* node, const char* property, Node* target);
Result setWeakReference(Node* node, const char* property, Node* target);

}  // namespace aaf::detail
