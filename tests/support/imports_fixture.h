// Puts an import record back as it was, whatever the test did to it and
// however it ended: a member or local of the test, made before the test
// edits the record.
//
//     ScopedImports<SWorldImports, worldImports, setWorldImports> imports;
//     SWorldImports fake = worldImports();
//     fake.raiseEvent = recordEvent;
//     setWorldImports(fake);
#pragma once

template <class Record, const Record& (*Get)(), void (*Set)(const Record&)>
class ScopedImports {
public:
    ScopedImports() : saved_(Get()) {}
    ~ScopedImports() { Set(saved_); }
    ScopedImports(const ScopedImports&) = delete;
    ScopedImports& operator=(const ScopedImports&) = delete;
    // The record as it was when this was made.
    const Record& saved() const { return saved_; }

private:
    Record saved_;
};
