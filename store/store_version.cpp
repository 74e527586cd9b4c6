// The version the writers stamp into what they create (a PST store's provider data, an MSG's
// properties), kept in one place.
namespace velmarq::store {
extern const char kWriterName[] = "Velmarq 5.0";
}  // namespace velmarq::store
