#pragma once
// 128-bit identifiers written in the 8-4-4-4-12 form: upper case out, either case in.
#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tidewell {

class Uuid {
public:
    Uuid() = default;  // all zero
    explicit Uuid(const std::array<std::uint8_t, 16>& bytes) : bytes_(bytes) {}

    static Uuid random();  // version 4, from the secure random generator
    static std::optional<Uuid> parse(std::string_view text);

    std::string string() const;  // upper-case hexadecimal digits
    const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }

    auto operator<=>(const Uuid&) const = default;

private:
    std::array<std::uint8_t, 16> bytes_{};
};

}  // namespace tidewell

template <>
struct std::hash<tidewell::Uuid> {
    std::size_t operator()(const tidewell::Uuid& id) const noexcept;
};
