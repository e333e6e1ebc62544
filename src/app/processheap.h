#pragma once

namespace ProcessHeap {

// One malloc heap for every thread. Large copies pass between the reader, the
// store writer and the image workers, and a heap per thread would keep each
// one's freed megabytes resident. Call first thing in main, before any thread starts.
void shareOneHeap();

} // namespace ProcessHeap
