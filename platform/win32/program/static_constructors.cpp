// GCC calls __main at the start of main on Windows, for the run-time to run the static
// constructors there. The linker lays them out between __CTOR_LIST__ (which holds -1) and
// a terminating 0; they run in reverse order, as the run-time would run them. Destructors
// are never run: every way out of the program ends the process at once.
extern "C" {

extern void (*__CTOR_LIST__[])();

void __main() {
  static bool done = false;
  if (done) return;
  done = true;
  int count = 0;
  while (__CTOR_LIST__[count + 1] != nullptr) ++count;
  while (count > 0) __CTOR_LIST__[count--]();
}

// Registration of a destructor for the end of the program, which never comes.
int atexit(void (*)()) { return 0; }

} // extern "C"
