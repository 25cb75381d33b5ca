// Marker attributes: metadata that the editor tools attach to types and fields (button names,
// enum labels and order, labels, descriptions, names, functions that native code calls back).
// Plain values here; the running system never reads them. Not script-facing.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace angler {

// An inspector button; the name is set only by the constructor.
class EditorButtonAttribute {
public:
    EditorButtonAttribute() = default;
    explicit EditorButtonAttribute(std::string name) : name_(std::move(name)) {}
    const std::string& Name() const { return name_; }

private:
    std::string name_;
};

namespace Vmx {

struct EnumLabelAttribute {
    std::string label;
    std::vector<int> order;
    explicit EnumLabelAttribute(std::string l) : label(std::move(l)) {}
    EnumLabelAttribute(std::string l, std::vector<int> o) : label(std::move(l)), order(std::move(o)) {}
};

struct LabelAttribute {
    std::string name;
    explicit LabelAttribute(std::string n) : name(std::move(n)) {}
};

struct DescAttribute {
    std::string des;
    explicit DescAttribute(std::string d) : des(std::move(d)) {}
};

struct NameAttribute {
    std::string name;
    explicit NameAttribute(std::string n) : name(std::move(n)) {}
};

// Marks a function that native code calls back.
struct NativeCallbackAttribute {};

}  // namespace Vmx
}  // namespace angler
