#pragma once

namespace bt6::dsp {

/// A complex number without the recovery from infinities that makes a product of `std::complex` a library call.
struct Complex {
    float re = 0.0f;
    float im = 0.0f;

    constexpr Complex conj() const noexcept { return {re, -im}; }
    /// The squared magnitude.
    constexpr float norm() const noexcept { return re * re + im * im; }
    /// Multiplied by -i.
    constexpr Complex quarterTurnBack() const noexcept { return {im, -re}; }

    constexpr Complex operator-() const noexcept { return {-re, -im}; }
    constexpr Complex operator+(Complex z) const noexcept { return {re + z.re, im + z.im}; }
    constexpr Complex operator-(Complex z) const noexcept { return {re - z.re, im - z.im}; }
    constexpr Complex operator*(float x) const noexcept { return {re * x, im * x}; }
    constexpr Complex operator*(Complex z) const noexcept { return {re * z.re - im * z.im, re * z.im + im * z.re}; }

    bool operator==(const Complex&) const = default;
};

/// The point of the unit circle at this share of a whole turn.
Complex unitPhasor(double turns) noexcept;

} // namespace bt6::dsp
