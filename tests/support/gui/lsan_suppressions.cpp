// Fontconfig keeps its caches for the life of the process, and LeakSanitizer reports them at exit
// once text has been laid out. They are not ours; everything else is still checked.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
