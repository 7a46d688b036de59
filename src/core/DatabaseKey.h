#pragma once

// The password that keys the database file; the build's database maker uses it too.
inline constexpr char kDatabasePassword[] = "KT31PLN4768";
