#pragma once

#include <QString>

#include <optional>

// The stored scan settings and the rules around them, without a window.

// Makes `name` the program's scanner: both settings rows get it. Throws DbError.
void StoreDeviceName(const QString &name);
