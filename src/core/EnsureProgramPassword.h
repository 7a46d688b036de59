#pragma once

// Run before a lock flag is stored: true when a program password is set. When none is,
// it offers to create one now and shows the password dialog on Yes. Database errors
// (DbError) reach the caller, which reports them in its own words.
bool EnsureProgramPassword();
