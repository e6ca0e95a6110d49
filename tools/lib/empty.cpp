// Keeps the tool library non-empty while no writer is built yet.
namespace quillor_tools { int toolLibraryAnchor = 0; }
