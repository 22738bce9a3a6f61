#pragma once

// The word the editor passes to an add-in after its program name; an add-in
// started without exactly this word ends at once.
inline constexpr char kTagWord[] = "ADDIN";
