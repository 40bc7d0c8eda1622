// A shared library needs a source of its own; its code comes whole from static libraries.
