/*
 * Carries values across JNI in both directions. Incoming strings and byte arrays are held by scope
 * objects that release them in their destructors, while outgoing ones are built as new local
 * references. Lookups and constructions pass through cleared(), so a failure reaches the caller as
 * null with no exception pending. The list builder resolves the record class once, then fills one
 * object per record from those cached ids.
 */
#include "previewer/BookViewManager_Vintora/JniValues.h"

#include <climits>
#include <cstring>

namespace previewer {

namespace {

constexpr const char* kRectangleClass = "com/brevelpreview/norvan/system/drawing/Rectangle";
constexpr const char* kActiveAreaClass =
    "com/norvan/brevelpreview/common/reader/structs/ActiveArea";

// A failed lookup leaves a pending Java exception; the caller's result is
// null, and the exception is cleared so that the caller sees only that.
template <typename T>
T cleared(JNIEnv* env, T value) {
  if (!value && env->ExceptionCheck()) env->ExceptionClear();
  return value;
}

}  // namespace

// The JNIEnv is kept for the destructor, and a JNIEnv belongs to one thread, so the object must
// die on the thread that made it.
JniUtfChars::JniUtfChars(JNIEnv* env, jstring text) : env_(env), text_(text) {
  if (text_) chars_ = env_->GetStringUTFChars(text_, nullptr);
}

JniUtfChars::~JniUtfChars() {
  if (chars_) env_->ReleaseStringUTFChars(text_, chars_);
}

JniBytes::JniBytes(JNIEnv* env, jbyteArray array) : env_(env), array_(array) {
  if (!array_) return;
  length_ = env_->GetArrayLength(array_);
  bytes_ = env_->GetByteArrayElements(array_, nullptr);
  // A failed pin also resets the length, so a loop bounded by length() never reads through the
  // null pointer.
  if (!bytes_) length_ = 0;
}

JniBytes::~JniBytes() {
  // JNI_ABORT frees the buffer without copying it back, which suits bytes that get() exposes only
  // as const.
  if (bytes_) env_->ReleaseByteArrayElements(array_, bytes_, JNI_ABORT);
}

jstring newJavaString(JNIEnv* env, char* copy) {
  if (!copy) return nullptr;
  jstring out = cleared(env, env->NewStringUTF(copy));
  // The copy is freed even when NewStringUTF failed; the caller must not touch it afterwards.
  delete[] copy;
  return out;
}

jobject newJavaRectangle(JNIEnv* env, int x, int y, int width, int height) {
  jclass type = cleared(env, env->FindClass(kRectangleClass));
  if (!type) return nullptr;
  jmethodID make = cleared(env, env->GetMethodID(type, "<init>", "(IIII)V"));
  jobject out = make ? cleared(env, env->NewObject(type, make, x, y, width, height)) : nullptr;
  env->DeleteLocalRef(type);
  return out;
}

namespace {

struct ActiveAreaClass {
  jclass type = nullptr;
  jmethodID make = nullptr;
  jfieldID x = nullptr, y = nullptr, width = nullptr, height = nullptr, pos = nullptr,
           url = nullptr;
  // On a false return `type` may still hold a local reference, which the caller has to delete.
  bool find(JNIEnv* env) {
    type = cleared(env, env->FindClass(kActiveAreaClass));
    if (!type) return false;
    make = cleared(env, env->GetMethodID(type, "<init>", "()V"));
    const char* names[] = {"x", "y", "width", "height", "pos"};
    jfieldID* fields[] = {&x, &y, &width, &height, &pos};
    // The fields are Java longs ("J"), so the int record values are widened to jlong before they
    // are stored.
    for (int i = 0; i < 5; ++i) *fields[i] = cleared(env, env->GetFieldID(type, names[i], "J"));
    url = cleared(env, env->GetFieldID(type, "url", "Ljava/lang/String;"));
    return make && x && y && width && height && pos && url;
  }
};

jobject newActiveArea(JNIEnv* env, const ActiveAreaClass& c, const PreviewActiveArea& record) {
  jobject area = cleared(env, env->NewObject(c.type, c.make));
  if (!area) return nullptr;
  env->SetLongField(area, c.x, static_cast<jlong>(record.x));
  env->SetLongField(area, c.y, static_cast<jlong>(record.y));
  env->SetLongField(area, c.width, static_cast<jlong>(record.width));
  env->SetLongField(area, c.height, static_cast<jlong>(record.height));
  env->SetLongField(area, c.pos, static_cast<jlong>(record.position));
  if (record.url) {
    jstring url = cleared(env, env->NewStringUTF(record.url.get()));
    // A URL that cannot be converted leaves the field as the constructor set it; the area is still
    // returned.
    if (url) {
      env->SetObjectField(area, c.url, url);
      env->DeleteLocalRef(url);
    }
  }
  return area;
}

}  // namespace

jobject newJavaActiveAreaList(JNIEnv* env, const std::vector<PreviewActiveArea>& records) {
  if (records.empty()) return nullptr;
  jclass listType = cleared(env, env->FindClass("java/util/ArrayList"));
  if (!listType) return nullptr;
  jmethodID makeList = cleared(env, env->GetMethodID(listType, "<init>", "()V"));
  jmethodID add = cleared(env, env->GetMethodID(listType, "add", "(Ljava/lang/Object;)Z"));
  ActiveAreaClass area;
  jobject list = nullptr;
  // If a list method is missing, find() is not run and area.type stays null, hence the test before
  // its deletion below.
  if (makeList && add && area.find(env)) list = cleared(env, env->NewObject(listType, makeList));
  for (size_t i = 0; list && i < records.size(); ++i) {
    jobject item = newActiveArea(env, area, records[i]);
    // A record that fails is skipped, so the list can be shorter than `records`.
    if (!item) continue;
    env->CallBooleanMethod(list, add, item);
    if (env->ExceptionCheck()) env->ExceptionClear();
    // Dropping the reference on each pass keeps a long list from filling the local reference
    // table.
    env->DeleteLocalRef(item);
  }
  if (area.type) env->DeleteLocalRef(area.type);
  env->DeleteLocalRef(listType);
  return list;
}

jbyteArray newJavaBytes(JNIEnv* env, const unsigned char* bytes, long long length) {
  // jsize has 32 bits; the upper bound keeps the cast below from changing the length.
  if (!bytes || length < 1 || length > INT_MAX) return nullptr;
  const jsize n = static_cast<jsize>(length);
  jbyteArray out = cleared(env, env->NewByteArray(n));
  if (out) env->SetByteArrayRegion(out, 0, n, reinterpret_cast<const jbyte*>(bytes));
  return out;
}

}  // namespace previewer
