#pragma once
// Objects with weak handles. Every node, component and scene registers in one
// slot table; a Ref holds (index, generation) and tests false once the slot's
// object is gone, so holding one across frames is always safe. Main thread only.

#include <cstdint>
#include <functional>
#include <type_traits>
#include <vector>

namespace solvane {

struct ObjectId {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0 never names a live object
  bool valid() const { return generation != 0; }
  friend bool operator==(ObjectId a, ObjectId b) = default;
};

struct ObjectIdHash {
  size_t operator()(ObjectId id) const {
    // Where size_t has 32 bits (WebAssembly) the index is folded in rather than shifted out.
    const uint64_t v = (uint64_t(id.index) << 32) ^ id.generation;
    return sizeof(size_t) >= sizeof(uint64_t) ? size_t(v) : size_t(v ^ (v >> 32));
  }
};

class Object {
 public:
  Object();
  // A copy is a new object with an id of its own.
  Object(const Object&);
  Object& operator=(const Object&) { return *this; }
  virtual ~Object();

  ObjectId id() const { return id_; }

 private:
  ObjectId id_;
};

class ObjectRegistry {
 public:
  static ObjectId Register(Object* object);
  static void Unregister(ObjectId id);
  static Object* Get(ObjectId id);
  static size_t LiveCount();
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(const T* object) : id_(object ? object->id() : ObjectId{}) {}
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  Ref(const Ref<U>& other) : id_(other.id()) {}
  // Only for code that knows the id names a T (the scene loader's type-checked references).
  static Ref FromId(ObjectId id) {
    Ref r;
    r.id_ = id;
    return r;
  }

  T* Get() const { return id_.valid() ? static_cast<T*>(ObjectRegistry::Get(id_)) : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  ObjectId id() const { return id_; }
  void Reset() { id_ = {}; }

  friend bool operator==(const Ref& a, const Ref& b) { return a.id_ == b.id_; }
  friend bool operator==(const Ref& a, std::nullptr_t) { return !a; }

 private:
  ObjectId id_;
};

}  // namespace solvane
