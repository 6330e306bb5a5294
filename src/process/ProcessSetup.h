#pragma once

// What the process settles before Qt starts.

namespace process {

// No GL integration for Qt on X11 (nothing the program draws uses GL; a
// value the user set is kept), and memory blocks of 256 KiB and more mapped
// on their own, so that the decoded pictures that come and go over a long
// show give their memory back when they go instead of leaving the heap
// larger.
void prepareProcess();

} // namespace process
