// Keeps the test support library non-empty before its helpers exist.
namespace tolvane_test_support {}
