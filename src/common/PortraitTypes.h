// The four portraits of an entry and their sizes: the one vocabulary every layer uses. Each type
// is stored as a square texture whose top-left corner is what the game shows.
#pragma once

#include <array>

namespace visagist {

// Numbered as the player sees them; the number is also the digit of sibling picture files and
// the type bit of the export settings.
enum class PortraitType { SmallHead = 1, MicroHead = 2, HalfBody = 3, MediumHead = 4 };

constexpr std::array<PortraitType, 4> PortraitTypes{PortraitType::SmallHead,
                                                    PortraitType::MicroHead, PortraitType::HalfBody,
                                                    PortraitType::MediumHead};

// The container holds one image set per type; a type's set is its slot.
constexpr int SlotCount = 4;
// A set of slots as bits (bit k: slot k); every slot of an entry.
constexpr unsigned AllSlots = (1u << SlotCount) - 1;
constexpr int SlotOf(PortraitType type) {
    return int(type) - 1;
}
constexpr PortraitType TypeOfSlot(int slot) {
    return PortraitType(slot + 1);
}
// A type number as typed or stored (1 to 4).
constexpr bool IsPortraitTypeNumber(int number) {
    return number >= 1 && number <= 4;
}

struct VisibleSize {
    int Width = 0, Height = 0;
    bool operator==(const VisibleSize&) const = default;
};

// Edge of the square texture: 64, 32, 512, 128.
constexpr int TextureEdgeOf(PortraitType type) {
    switch (type) {
    case PortraitType::SmallHead:
        return 64;
    case PortraitType::MicroHead:
        return 32;
    case PortraitType::HalfBody:
        return 512;
    case PortraitType::MediumHead:
        return 128;
    }
    return 0;
}

// log2 of the texture edge, as a texture's dimension byte holds it.
constexpr int TextureEdgeLog2(PortraitType type) {
    int l = 0;
    while ((1 << l) < TextureEdgeOf(type))
        ++l;
    return l;
}

// The part of the texture the game shows: 48 × 60, 32 × 32, 360 × 512, 90 × 128.
constexpr VisibleSize VisibleSizeOf(PortraitType type) {
    switch (type) {
    case PortraitType::SmallHead:
        return {48, 60};
    case PortraitType::MicroHead:
        return {32, 32};
    case PortraitType::HalfBody:
        return {360, 512};
    case PortraitType::MediumHead:
        return {90, 128};
    }
    return {};
}

} // namespace visagist
