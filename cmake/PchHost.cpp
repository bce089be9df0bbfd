// The one source of a precompiled-header host target (cmake/Velmor.cmake):
// the target exists to compile the header that other targets reuse.
