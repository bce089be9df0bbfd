// Placeholder source of a library whose folder has no code yet.
