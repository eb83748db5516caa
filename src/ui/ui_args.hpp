// UIArgs: the argument list of a UI command, a row of boxed values read by
// position and type. A read that finds the argument missing or of another
// type logs the command, the position and the expected type and reports
// failure, so a handler can return instead of crashing the game:
//
//     float balance = 0;
//     if (!args.Read(1, balance)) return;
//
// Numbers convert where nothing is lost in meaning: an int is accepted where
// a float is expected, a float never where an int is; an enum accepts its
// own type or an int. Texts accept std::string and C strings.
#pragma once

#include <any>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "ui/ui_commands.hpp"

namespace ui {

using UIAction = std::function<void()>;

class UIArgs {
public:
    UIArgs() = default;
    UIArgs(std::initializer_list<std::any> values) : m_values(values) {}
    explicit UIArgs(std::vector<std::any> values) : m_values(std::move(values)) {}

    std::size_t Length() const { return m_values.size(); }
    bool Empty() const { return m_values.empty(); }
    const std::any& Raw(std::size_t index) const { return m_values.at(index); }

    // The command these arguments were sent with; set by the dispatcher so
    // that a bad read can name it.
    void SetCommand(UICommands command) const { m_command = command; }

    template <typename T>
    bool Read(std::size_t index, T& out) const {
        if (index >= m_values.size()) {
            ReportBad(index, "missing");
            return false;
        }
        if (Convert(m_values[index], out)) return true;
        ReportBad(index, std::string("not ") + TypeName<T>());
        return false;
    }

    template <typename T>
    std::optional<T> Get(std::size_t index) const {
        T value{};
        if (!Read(index, value)) return std::nullopt;
        return value;
    }

    // True when the argument is there and reads as T; never logs.
    template <typename T>
    bool Is(std::size_t index) const {
        T value{};
        return index < m_values.size() && Convert(m_values[index], value);
    }

private:
    template <typename N>
    static bool NumberFrom(const std::any& v, N& out) {
        if (auto p = std::any_cast<int>(&v)) out = static_cast<N>(*p);
        else if (auto p = std::any_cast<long>(&v)) out = static_cast<N>(*p);
        else if (auto p = std::any_cast<long long>(&v)) out = static_cast<N>(*p);
        else if (auto p = std::any_cast<unsigned>(&v)) out = static_cast<N>(*p);
        else if constexpr (std::is_floating_point_v<N>) {
            if (auto f = std::any_cast<float>(&v)) out = static_cast<N>(*f);
            else if (auto d = std::any_cast<double>(&v)) out = static_cast<N>(*d);
            else return false;
        } else return false;
        return true;
    }

    template <typename T>
    static bool Convert(const std::any& v, T& out) {
        if (auto p = std::any_cast<T>(&v)) {
            out = *p;
            return true;
        }
        if constexpr (std::is_same_v<T, bool>) {
            return false;
        } else if constexpr (std::is_arithmetic_v<T>) {
            return NumberFrom(v, out);
        } else if constexpr (std::is_enum_v<T>) {
            int raw = 0;
            if (auto p = std::any_cast<int>(&v)) raw = *p;
            else return false;
            out = static_cast<T>(raw);
            return true;
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (auto p = std::any_cast<const char*>(&v)) {
                out = *p ? *p : "";
                return true;
            }
            return false;
        } else {
            return false;
        }
    }

    template <typename T>
    static const char* TypeName() {
        if constexpr (std::is_same_v<T, bool>) return "a bool";
        else if constexpr (std::is_integral_v<T>) return "a whole number";
        else if constexpr (std::is_floating_point_v<T>) return "a number";
        else if constexpr (std::is_same_v<T, std::string>) return "a text";
        else if constexpr (std::is_enum_v<T>) return "an enum value";
        else if constexpr (std::is_same_v<T, UIAction>) return "an action";
        else return "a value of the expected type";
    }

    void ReportBad(std::size_t index, const std::string& what) const;

    std::vector<std::any> m_values;
    mutable std::optional<UICommands> m_command;
};

}  // namespace ui
