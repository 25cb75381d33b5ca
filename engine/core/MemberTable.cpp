#include "engine/core/MemberTable.h"

#include <map>
#include <stdexcept>
#include <unordered_map>

namespace engine {
namespace {

struct TypeMembers {
    std::map<std::string, MemberTable::Field, std::less<>> fields;
    std::map<std::string, MemberTable::Method, std::less<>> methods;
};

std::unordered_map<std::type_index, TypeMembers>& Table() {
    static std::unordered_map<std::type_index, TypeMembers> table;
    return table;
}

const TypeMembers* MembersOf(const Object& target) {
    auto it = Table().find(std::type_index(typeid(target)));
    return it == Table().end() ? nullptr : &it->second;
}

}  // namespace

void MemberTable::Field::SetValue(Object& target, const std::any& value) const {
    if (std::type_index(value.type()) != valueType) {
        throw std::invalid_argument("field " + name + " holds " + valueType.name() + ", not " + value.type().name());
    }
    set(target, value);
}

const MemberTable::Field* MemberTable::FindField(const Object& target, std::string_view name) {
    const TypeMembers* m = MembersOf(target);
    if (!m) return nullptr;
    auto it = m->fields.find(name);
    return it == m->fields.end() ? nullptr : &it->second;
}

const MemberTable::Method* MemberTable::FindMethod(const Object& target, std::string_view name) {
    const TypeMembers* m = MembersOf(target);
    if (!m) return nullptr;
    auto it = m->methods.find(name);
    return it == m->methods.end() ? nullptr : &it->second;
}

void MemberTable::AddField(std::type_index type, Field field) {
    auto& fields = Table()[type].fields;
    std::string key = field.name;
    fields.insert_or_assign(std::move(key), std::move(field));
}

void MemberTable::AddMethod(std::type_index type, Method method) {
    auto& methods = Table()[type].methods;
    std::string key = method.name;
    methods.insert_or_assign(std::move(key), std::move(method));
}

}  // namespace engine
