#pragma once

#include "app/theme/vr_icons.h"

namespace verallo::hub_icons {

// The pictures of the hub's rows, cards and search entries. Code points of the icon font's own table where it
// has the picture; otherwise a stand-in font code point that the table does not use for anything else.
inline constexpr VrIcon store{0xE086};
inline constexpr VrIcon chart{0xE01D};
inline constexpr VrIcon team{0xE7FB};
inline constexpr VrIcon person{0xE093};
inline constexpr VrIcon personAdd{0xE096};
inline constexpr VrIcon payments{0xE05F};
inline constexpr VrIcon summary{0xE088};
inline constexpr VrIcon credit{0xE02F};
inline constexpr VrIcon receipt{0xE074};
inline constexpr VrIcon inventory{0xE064};
inline constexpr VrIcon delivery{0xE092};
inline constexpr VrIcon till{0xE01C};
inline constexpr VrIcon savings{0xE09A};
inline constexpr VrIcon orders{0xE07D};
inline constexpr VrIcon count{0xE055};
inline constexpr VrIcon waste{0xE09D};
inline constexpr VrIcon trend{0xE090};
inline constexpr VrIcon cost{0xE03F};
inline constexpr VrIcon brush{0xE3AE};
inline constexpr VrIcon advice{0xE050};
inline constexpr VrIcon trophy{0xE091};
inline constexpr VrIcon warning{0xE08F};
inline constexpr VrIcon supplier{0xE0AF};
inline constexpr VrIcon exchange{0xE02E};
inline constexpr VrIcon offline{0xE02A};
inline constexpr VrIcon download{0xE2C4};
inline constexpr VrIcon bolt{0xE051};
inline constexpr VrIcon bell{0xE00F};
inline constexpr VrIcon saved{0xE022};
inline constexpr VrIcon today{0xE087};
inline constexpr VrIcon pie{0xE083};
inline constexpr VrIcon tag{0xE08B};
inline constexpr VrIcon sound{0xE082};
inline constexpr VrIcon night{0xE060};
inline constexpr VrIcon touch{0xE080};
inline constexpr VrIcon signOut{0xE879};
inline constexpr VrIcon update{0xE034};
inline constexpr VrIcon lock{0xE057};
inline constexpr VrIcon share{0xE07A};
inline constexpr VrIcon remove{0xE08D};
inline constexpr VrIcon tune{0xE429};
inline constexpr VrIcon flag{0xE079};
inline constexpr VrIcon cake{0xE7E9};
inline constexpr VrIcon feedback{0xE020};
inline constexpr VrIcon platform{0xE8E8};
inline constexpr VrIcon chevron{0xE01A};

} // namespace verallo::hub_icons
