// LuaUtil: a process-wide registry that hands scripts small integer ids for scene objects (the
// index in one list, from 0; entries are never removed one by one, ClearObjsId empties it), and
// setters and getters by id, so the scripts pass only numbers across the script boundary.
//
// By id: an id at or beyond the count does nothing (getters give 0s, false or none); a negative id
// is an out-of-range error raised to the script (std::out_of_range); a registered object that is
// gone does nothing and gives the empty result, and the two position setters by id also write
// "obj is null" to the engine log. Number texts (SetText, SetTextWithComma) go to the object's Text
// widget; an object without one is an error raised to the script. SetTextWithComma groups the
// digits of the absolute value by threes and puts the sign in front ("-1,234", never "-,123"); the
// prefix kind puts "+" (1, for amounts not below 0), "-" (2, once, whatever the sign) or "x" (3) in
// front. Texts are built in QString's shared builder.
// Main thread only. The registry lives to the end of the process (soft restarts keep it).
// Does not: drop destroyed entries, or register clones.
#pragma once

#include <cstdint>
#include <tuple>
#include <vector>

#include "engine/core/Object.h"

namespace angler {

class LuaUtil {
public:
    using GO = engine::Ref<engine::GameObject>;
    using V3 = std::tuple<float, float, float>;

    static int32_t AddObjToList(const GO& obj);
    static void ClearObjsId();
    static size_t Count();

    static void SetText(const GO& obj, int64_t value);
    static void SetTextWithComma(const GO& obj, int64_t value, int32_t prefixKind);
    // The text SetTextWithComma shows.
    static std::string CommaText(int64_t value, int32_t prefixKind);
    static void SetPos(const GO& obj, float x, float y, float z);
    static void SetLocalPos(const GO& obj, float x, float y, float z);
    static void SetScale(const GO& obj, float x, float y, float z);

    static void SetPosById(int32_t id, float x, float y, float z);
    static void SetLocalPosById(int32_t id, float x, float y, float z);
    static void SetScaleById(int32_t id, float x, float y, float z);
    static void SetTextById(int32_t id, int64_t value);
    static void SetTextWithCommaById(int32_t id, int64_t value, int32_t prefixKind);
    static void SetRotateById(int32_t id, float x, float y, float z);
    static void SetLocalRotateById(int32_t id, float x, float y, float z);
    static V3 GetPositionById(int32_t id);
    static V3 GetLocalPositionById(int32_t id);
    static V3 GetScaleById(int32_t id);
    static V3 GetRotationById(int32_t id);
    static V3 GetLocalRotationById(int32_t id);
    static void DestroyObj(int32_t id);
    static void DestroyImmediateObj(int32_t id);
    static GO CloneObj(int32_t id);
    static void SetActiveObj(int32_t id, bool active);
    static bool IsActiveSelfObj(int32_t id);
    static void SetParentObj(int32_t child, int32_t parent, bool keepWorld);
    static bool IsLegal(int32_t id);
    static void SetAsFirstSiblingObj(int32_t id);
    static void SetAsLastSiblingObj(int32_t id);
    static void SetSiblingIndexObj(int32_t id, int32_t index);
};

}  // namespace angler
